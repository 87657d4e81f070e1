# Configures a project that gets something wrong and checks that the
# package refuses it with its own message.
#   cmake -DSOURCE=<project> -DWORK=<scratch dir> -DMESSAGE=<text expected>
#         -DARGS=<configure arguments> -P check_refusal.cmake
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

file(REMOVE_RECURSE ${WORK})
run_failing(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} ${ARGS})
expect_in("${MESSAGE}" "${run_output}")
