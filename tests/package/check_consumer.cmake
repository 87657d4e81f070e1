# A plug-in project outside the tree against an installed SDK, the way its
# author works: configured with the SDK's toolchain file alone (and flags of
# the author's own, which must not drop the target's), built, its exports
# checked, and run in the installed test host through bin/tevhost-run
# (the Windows host under Wine, where the machine can run it).
#   cmake -DSDK=<prefix> -DSOURCE=<plug-in project> -DWORK=<scratch dir> -DTOOLCHAIN=<file name>
#         -DCHECK=<export check script> -DCHECK_ARGS=<its -D arguments, @PLUGIN@ for the plug-in>
#         -P check_consumer.cmake
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

# A copy of the project, whose recorded transcript the session check may
# write anew.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/src)
set(SOURCE ${WORK}/src)
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_TOOLCHAIN_FILE=${SDK}/lib/cmake/TevKit/${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS=-Wall -Wextra" "-DCMAKE_CXX_FLAGS=-Wall -Wextra")
run(${CMAKE_COMMAND} --build ${WORK}/build)

foreach(name consumer c_plugin)
  file(GLOB plugin ${WORK}/build/${name}.so ${WORK}/build/${name}.dll)
  if(NOT plugin)
    message(FATAL_ERROR "the plug-in ${name} was not built")
  endif()
  string(REPLACE "@PLUGIN@" "${plugin}" args "${CHECK_ARGS}")
  run(${CMAKE_COMMAND} ${args} -P ${CHECK})
endforeach()

file(GLOB consumer ${WORK}/build/consumer.so ${WORK}/build/consumer.dll)
if(EXISTS ${SDK}/bin/tevhost-run AND consumer MATCHES "[.]dll$")
  # The Windows host runs under Wine, which not every machine can run: the
  # run is left out there, saying why.
  execute_process(COMMAND ${SDK}/bin/tevhost-run --version RESULT_VARIABLE status ERROR_VARIABLE why)
  if(status EQUAL 127)
    message("the installed Windows host is not run here: ${why}")
    return()
  endif()
endif()
if(EXISTS ${SDK}/bin/tevhost-run)
  # The README's command for running a plug-in in the installed host.
  run(${SDK}/bin/tevhost-run --base-dir ${SOURCE} --script ${SOURCE}/consumer.session ${consumer})
  expect_in("message: The answer is 42." "${run_output}")
  expect_in("consumer END" "${run_output}")
endif()
