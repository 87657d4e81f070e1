# Installs TevKit into a fresh prefix, builds the external plug-in against
# the installed package with the same toolchain, and checks its exports.
#   cmake -DBUILD_DIR=<TevKit build> -DWORK=<scratch dir> -DPLUGIN_DIR=<plug-in sources>
#         -DTOOLCHAIN=<toolchain file> -DBUILD_TYPE=<type> -DCHECK=<export check script>
#         -DCHECK_ARGS=<its -D arguments, with @PLUGIN@ for the plug-in file> -P check_package.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "failed: ${cmd}\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(f lib/libtevkit.a include/tev/tev.h include/tev/tev_entries.h include/tev/tev_host.h
          lib/cmake/TevKit/TevKitConfig.cmake lib/cmake/TevKit/TevKitConfigVersion.cmake
          lib/cmake/TevKit/TevKitTargets.cmake lib/cmake/TevKit/TevKitPlugin.cmake
          lib/cmake/TevKit/tevkit_plugin.map lib/cmake/TevKit/tevkit_plugin.def)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${PLUGIN_DIR} -B ${WORK}/build -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DTevKit_DIR=${prefix}/lib/cmake/TevKit)
run(${CMAKE_COMMAND} --build ${WORK}/build)

file(GLOB plugin ${WORK}/build/external_plugin.so ${WORK}/build/external_plugin.dll)
if(NOT plugin)
  message(FATAL_ERROR "the external plug-in was not built")
endif()
string(REPLACE "@PLUGIN@" "${plugin}" args "${CHECK_ARGS}")
run(${CMAKE_COMMAND} ${args} -P ${CHECK})
message(STATUS "installed package builds ${plugin}")
