# Configures a project that gets something wrong and checks that the
# package refuses it with its own message. With FIRST_ARGS the build
# directory is configured with them first (whatever comes of it), as a
# build directory an author configures again.
#   cmake -DSOURCE=<project> -DWORK=<scratch dir> -DMESSAGE=<text expected>
#         -DARGS=<configure arguments> [-DFIRST_ARGS=<configure arguments>] -P check_refusal.cmake
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

file(REMOVE_RECURSE ${WORK})
if(DEFINED FIRST_ARGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} ${FIRST_ARGS} OUTPUT_QUIET ERROR_QUIET)
endif()
run_failing(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} ${ARGS})
expect_in("${MESSAGE}" "${run_output}")
