# Installing the TevKit SDK, everything a plug-in author needs without the
# source tree:
#   lib/libtevkit.a, include/tev/     the client library and its headers
#   lib/cmake/TevKit/                 the CMake package (find_package(TevKit)),
#                                     tevkit_add_plugin, tevkit_add_session_test,
#                                     and the toolchain file to configure with
#   bin/tevhost, bin/tevhost-run      the test host (tevhost.exe in the Windows
#                                     SDK), and the line that runs it, under
#                                     qemu-i386 or Wine where needed
#   share/tevkit/sample/              the sample plug-in with its text tree and
#                                     session, as an example, and its sources,
#                                     which build there against the SDK
#   share/doc/tevkit/                 the README and docs/, laid out as in the
#                                     source tree (the README's links hold)
include(CMakePackageConfigHelpers)

set(TEVKIT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/TevKit)
set(TEVKIT_INSTALL_SAMPLEDIR ${CMAKE_INSTALL_DATADIR}/tevkit/sample)
set(TEVKIT_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tevkit)

install(TARGETS tevkit EXPORT TevKitTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tev DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(FILES ${TEVKIT_ENTRIES_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tev)

# A library built with the sanitizers needs their run-time wherever it is
# linked.
if(TEVKIT_SANITIZE)
  target_link_options(tevkit INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

# The package knows what it was built for; it refuses a project configured
# for another platform with its own message.
if(TEVKIT_WIN32)
  set(TEVKIT_TOOLCHAIN_FILE mingw-i686.cmake)
  set(TEVKIT_PLATFORM "32-bit Windows")
else()
  set(TEVKIT_TOOLCHAIN_FILE i386-linux.cmake)
  set(TEVKIT_PLATFORM "32-bit x86 Linux")
endif()

install(EXPORT TevKitTargets NAMESPACE TevKit:: DESTINATION ${TEVKIT_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TevKitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TevKitConfig.cmake INSTALL_DESTINATION ${TEVKIT_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
# Any pointer size is accepted here: the package itself tells a project
# configured without the toolchain file what to do, which CMake's own
# "no compatible version" message would not.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TevKitConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/TevKitConfig.cmake
  ${PROJECT_BINARY_DIR}/TevKitConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/TevKitPlugin.cmake
  ${CMAKE_CURRENT_LIST_DIR}/TevKitSessionTest.cmake
  ${CMAKE_CURRENT_LIST_DIR}/tevkit_run_session.cmake
  ${CMAKE_CURRENT_LIST_DIR}/tevkit_plugin.map
  ${CMAKE_CURRENT_LIST_DIR}/tevkit_plugin.def
  ${CMAKE_CURRENT_LIST_DIR}/${TEVKIT_TOOLCHAIN_FILE}
  ${CMAKE_CURRENT_LIST_DIR}/TevKitToolchainPackage.cmake
  DESTINATION ${TEVKIT_INSTALL_CMAKEDIR})

# The sample as an example: its text tree, its session, its sources with
# the CMakeLists.txt that builds them against the SDK, and the plug-in.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/text DESTINATION ${TEVKIT_INSTALL_SAMPLEDIR})
file(GLOB _tevkit_sample_sources ${PROJECT_SOURCE_DIR}/sample/*.cpp ${PROJECT_SOURCE_DIR}/sample/*.h)
install(FILES ${PROJECT_SOURCE_DIR}/sample/demo.session ${PROJECT_SOURCE_DIR}/sample/CMakeLists.txt
  ${_tevkit_sample_sources} DESTINATION ${TEVKIT_INSTALL_SAMPLEDIR})

# The documentation.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${TEVKIT_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${TEVKIT_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")

# The test host and the programs that run beside it are installed once every
# folder has been read, whatever the order in which the folders define them.
# A program that runs beside the test host (the part converter of
# host/import, a native program) goes next to it into bin/ when its build
# names its file:
#   set_property(GLOBAL APPEND PROPERTY TEVKIT_HOST_PROGRAMS <file>)
function(_tevkit_install_programs)
  if(TARGET sample)
    install(TARGETS sample LIBRARY DESTINATION ${TEVKIT_INSTALL_SAMPLEDIR}
      RUNTIME DESTINATION ${TEVKIT_INSTALL_SAMPLEDIR})
  endif()
  if(TARGET tevhost)
    install(TARGETS tevhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The Windows host runs directly on Windows and through Wine elsewhere.
    if(TEVKIT_WIN32)
      install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/tevhost-run-wine DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME tevhost-run)
    else()
      install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/tevhost-run DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endif()
  get_property(programs GLOBAL PROPERTY TEVKIT_HOST_PROGRAMS)
  if(programs)
    install(PROGRAMS ${programs} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
cmake_language(DEFER CALL _tevkit_install_programs)
