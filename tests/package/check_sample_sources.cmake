# The sample's sources as an SDK installs them (share/tevkit/sample/) build
# there, with the SDK's toolchain file alone, into a plug-in with exactly
# the two exports; with a Linux SDK, the plug-in built from them runs the
# sample's session in the installed test host.
#   cmake -DSDK=<prefix> -DWORK=<scratch dir> -DTOOLCHAIN=<file name>
#         -DCHECK=<export check script> -DCHECK_ARGS=<its -D arguments, @PLUGIN@ for the plug-in>
#         -P check_sample_sources.cmake
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

set(sample ${SDK}/share/tevkit/sample)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} -S ${sample} -B ${WORK}/build -DCMAKE_TOOLCHAIN_FILE=${SDK}/lib/cmake/TevKit/${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK}/build)
file(GLOB plugin ${WORK}/build/sample.so ${WORK}/build/sample.dll)
if(NOT plugin)
  message(FATAL_ERROR "the sample was not built from ${sample}")
endif()
string(REPLACE "@PLUGIN@" "${plugin}" args "${CHECK_ARGS}")
run(${CMAKE_COMMAND} ${args} -P ${CHECK})

if(EXISTS ${SDK}/bin/tevhost-run)
  file(MAKE_DIRECTORY ${WORK}/run)
  execute_process(COMMAND ${SDK}/bin/tevhost-run --strict --base-dir ${sample} --script ${sample}/demo.session
                          ${plugin}
    WORKING_DIRECTORY ${WORK}/run RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the sample built from its installed sources failed its session (${rc}):\n${out}\n${err}")
  endif()
  expect_in("sample END" "${out}")
  if(NOT EXISTS ${WORK}/run/demo.dxf)
    message(FATAL_ERROR "the sample's session wrote no demo.dxf")
  endif()
endif()

