# Installs a TevKit build into a fresh prefix, as the SDK route does, and
# checks that everything a plug-in author needs is there.
#   cmake -DBUILD_DIR=<TevKit build> -DSDK=<prefix> -DFILES=<files expected> -P check_install.cmake
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

file(REMOVE_RECURSE ${SDK})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SDK})
foreach(f IN LISTS FILES)
  if(NOT EXISTS ${SDK}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
