# Toolchain: 32-bit x86 Linux with the system's multilib gcc.
#
# The target flags are part of the compiler command itself, so that a
# project's own -DCMAKE_C_FLAGS=... adds to them and cannot drop them:
# -m32 for the target, and SSE2 for floating point, so that doubles are
# computed the same way here and in the Windows build (the x87 unit's
# extended precision rounds intermediate results differently). A toolchain
# that includes this one with other compilers gives them TEVKIT_TARGET_FLAGS
# the same way.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TEVKIT_TARGET_FLAGS -m32 -msse2 -mfpmath=sse)
set(CMAKE_C_COMPILER gcc ${TEVKIT_TARGET_FLAGS})
set(CMAKE_CXX_COMPILER g++ ${TEVKIT_TARGET_FLAGS})
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

include(${CMAKE_CURRENT_LIST_DIR}/TevKitToolchainPackage.cmake)
