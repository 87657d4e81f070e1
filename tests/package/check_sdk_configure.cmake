# The SDK route's configuration (the sdk-* presets: no tests, no benchmarks)
# from this source tree: it configures, builds the library, the test host
# where there is one, and the sample, and nothing of the tests. OPTIONS
# adds options (-DTEVKIT_HOST=OFF: the library alone); ABSENT lists the
# targets it must not build then.
#   cmake -DSOURCE=<TevKit source> -DWORK=<scratch dir> -DTOOLCHAIN=<toolchain file>
#         -DEXPECT=<targets it builds> [-DOPTIONS=<options>] [-DABSENT=<targets>]
#         -P check_sdk_configure.cmake
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
    -DTEVKIT_TESTS=OFF -DTEVKIT_BENCH=OFF ${OPTIONS})
run(${CMAKE_COMMAND} --build ${WORK} --target help)
foreach(target IN LISTS EXPECT)
  expect_in("... ${target}" "${run_output}")
endforeach()
foreach(target IN LISTS ABSENT)
  string(FIND "${run_output}" "... ${target}\n" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the build has ${target}, which it should leave out")
  endif()
endforeach()
file(READ ${WORK}/CMakeCache.txt cache)
string(FIND "${cache}" "GTest_DIR" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the SDK build looks for GoogleTest, which only the tests need")
endif()
