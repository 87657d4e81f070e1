# Toolchain of the fuzz preset: the i386 toolchain with clang, whose
# libFuzzer and sanitizer run-times come for i386 too.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/i386-linux.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
