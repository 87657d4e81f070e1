# The consumer's session test, made with tevkit_add_session_test, in the
# consumer build that check_consumer.cmake left: it passes; when the
# plug-in's output changes it fails with a diff of the transcripts; recorded
# anew (TEVKIT_RECORD=1) it passes again; with its message file missing, the
# host's note fails it.
#   cmake -DWORK=<check_consumer's scratch dir> -DSDK=<prefix> -DCTEST=<ctest> -P check_session.cmake
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

# Until the test host compares transcripts, there is nothing to check.
run(${SDK}/bin/tevhost-run --help)
string(FIND "${run_output}" "--expect" at)
if(at EQUAL -1)
  message("SKIPPED: this test host has no --expect")
  return()
endif()

set(ctest ${CTEST} --test-dir ${WORK}/build --output-on-failure --no-tests=error)
run(${ctest})

run(${CMAKE_COMMAND} -DCONSUMER_ANSWER=43 ${WORK}/build)
run(${CMAKE_COMMAND} --build ${WORK}/build)
run_failing(${ctest})
expect_in("-message: The answer is 42." "${run_output}")
expect_in("+message: The answer is 43." "${run_output}")

run(${CMAKE_COMMAND} -E env TEVKIT_RECORD=1 ${ctest})
run(${ctest})
file(READ ${WORK}/src/consumer.transcript recorded)
expect_in("message: The answer is 43." "${recorded}")

file(REMOVE ${WORK}/src/text/usascii/consumer.txt)
run_failing(${ctest})
expect_in("note: TevMessageDisplay: cannot read the message file" "${run_output}")
expect_in("the session ended with status 6" "${run_output}")
