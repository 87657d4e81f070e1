# Build helpers shared by the folders: how i386 programs run, how tests
# and benchmarks are declared.

# Where the kernel cannot execute 32-bit programs, run them under qemu-i386.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  try_compile(TEVKIT_PROBE_BUILT ${CMAKE_BINARY_DIR}/probe
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/probe.c
    COPY_FILE ${CMAKE_BINARY_DIR}/probe/probe_exe)
  set(_tev_native_ok FALSE)
  if(TEVKIT_PROBE_BUILT)
    execute_process(COMMAND ${CMAKE_BINARY_DIR}/probe/probe_exe
      RESULT_VARIABLE _tev_rc OUTPUT_QUIET ERROR_QUIET)
    if("${_tev_rc}" STREQUAL "0")
      set(_tev_native_ok TRUE)
    endif()
  endif()
  if(NOT _tev_native_ok)
    find_program(TEVKIT_QEMU qemu-i386 REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TEVKIT_QEMU})
    message(STATUS "i386 programs run under ${TEVKIT_QEMU}")
  endif()
endif()

# How a test or script runs one of our i386 programs: the emulator, if any,
# as a list, followed by the program. Leak detection needs ptrace, which the
# emulator does not offer, so it is off there.
set(TEVKIT_RUN "")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  if(TEVKIT_SANITIZE)
    # The 32-bit allocator of AddressSanitizer under the emulator fails an
    # internal check once a long run has mapped enough memory; a smaller
    # quarantine (freed blocks held back to catch their use) keeps the
    # soak and the long tests inside what it can map.
    set(TEVKIT_RUN env ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=16 ${CMAKE_CROSSCOMPILING_EMULATOR})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TEVKIT_RUN})
  else()
    set(TEVKIT_RUN ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
endif()

# The command that runs the test host, for tevkit_add_session_test in this
# tree (the installed package runs its own bin/tevhost-run).
if(NOT WIN32 AND TEVKIT_HOST)
  set(TEVKIT_HOST_COMMAND ${TEVKIT_RUN} $<TARGET_FILE:tevhost>)
endif()

# tev_add_gtest(<name> SOURCES ... [LIBS ...] [COST n])
# A GoogleTest program; its tests are listed when CTest runs them. COST
# marks a program of long tests: a parallel run with no timings of its own
# yet (a clean clone) starts the costliest tests first, so that none is
# left running alone at the end.
function(tev_add_gtest name)
  cmake_parse_arguments(T "" "COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tev_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS unit COST ${T_COST})
endfunction()
