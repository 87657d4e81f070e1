# Toolchain: 32-bit Windows DLLs with the mingw-w64 cross compiler.
#
# SSE2 for floating point is part of the compiler command itself, as in the
# Linux toolchain, so that doubles are computed the same way in both builds
# and a project's own -DCMAKE_C_FLAGS=... cannot drop it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc -msse2 -mfpmath=sse)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++ -msse2 -mfpmath=sse)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The plug-in DLL must load into a plain host: no runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

include(${CMAKE_CURRENT_LIST_DIR}/TevKitToolchainPackage.cmake)
