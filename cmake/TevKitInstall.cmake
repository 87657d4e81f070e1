# Installing TevKit: the static library, the public headers (the generated
# tev_entries.h among them) and a CMake package, so that a plug-in author
# can find_package(TevKit) and call tevkit_add_plugin().
include(CMakePackageConfigHelpers)

set(TEVKIT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/TevKit)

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

install(EXPORT TevKitTargets NAMESPACE TevKit:: DESTINATION ${TEVKIT_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TevKitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TevKitConfig.cmake INSTALL_DESTINATION ${TEVKIT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TevKitConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/TevKitConfig.cmake
  ${PROJECT_BINARY_DIR}/TevKitConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/TevKitPlugin.cmake
  ${CMAKE_CURRENT_LIST_DIR}/tevkit_plugin.map
  ${CMAKE_CURRENT_LIST_DIR}/tevkit_plugin.def
  DESTINATION ${TEVKIT_INSTALL_CMAKEDIR})
