# The consumer's session tests, made with tevkit_add_session_test, in the
# consumer build that check_consumer.cmake left (one of them with the
# README's HOST_ARGS --language 1 and a STUBS file): they pass; when the
# plug-in's output changes they fail with a diff of the transcripts, the
# status in words and the run's transcript kept; recorded anew
# (TEVKIT_RECORD=1) they pass again; with the stubs file missing, the cause
# alone fails the test; with its message file missing, the host's note
# fails it.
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
expect_in("the session ended with status 8 (--expect and the transcript differs)" "${run_output}")
file(READ ${WORK}/build/consumer_session_japanese.session/tevhost-transcript.txt kept)
expect_in("message: The answer is 43." "${kept}")
expect_in("language 1" "${kept}")

run(${CMAKE_COMMAND} -E env TEVKIT_RECORD=1 ${ctest})
run(${ctest})
foreach(recording consumer consumer_japanese)
  file(READ ${WORK}/src/${recording}.transcript recorded)
  expect_in("message: The answer is 43." "${recorded}")
endforeach()

file(REMOVE ${WORK}/src/stubs/consumer.json)
run_failing(${ctest} -R "^consumer_session_japanese$")
expect_in("the session ended with status 4 (a model file, stubs file or session script that cannot be used, or a model too large for the host)"
          "${run_output}")
string(FIND "${run_output}" "+++ this run" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a run that never started is shown as a diff:\n${run_output}")
endif()

file(REMOVE ${WORK}/src/text/usascii/consumer.txt)
run_failing(${ctest} -R "^consumer_session$")
expect_in("note: TevMessageDisplay: cannot read the message file" "${run_output}")
expect_in("the session ended with status 6 (--strict and the run had notes)" "${run_output}")
