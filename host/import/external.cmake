# The part converter in the TevKit build. It is a native program (see
# CMakeLists.txt beside this file), so it is built as a project of its own
# with the machine's own compilers rather than the 32-bit toolchain, and
# lands next to tevhost. Sets TEVHOST_IMPORT_PROGRAM (the converter) and
# TEVHOST_IMPORT_TOOLS_DIR (its test-part generators) for the tests.
include(ExternalProject)

set(TEVHOST_IMPORT_PROGRAM ${CMAKE_BINARY_DIR}/host/tevhost-import)
set(TEVHOST_IMPORT_TOOLS_DIR ${CMAKE_BINARY_DIR}/host/import/tools)

if(TEVKIT_SANITIZE)
  set(_import_build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVHOST_IMPORT_SANITIZE=ON)
else()
  set(_import_build -DCMAKE_BUILD_TYPE=Release)
endif()

ExternalProject_Add(tevhost_import
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host/import
  CMAKE_ARGS ${_import_build} -DTEVHOST_IMPORT_OUTPUT_DIR=${CMAKE_BINARY_DIR}/host
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${TEVHOST_IMPORT_PROGRAM})

# Installed next to tevhost (cmake/TevKitInstall.cmake).
set_property(GLOBAL APPEND PROPERTY TEVKIT_HOST_PROGRAMS ${TEVHOST_IMPORT_PROGRAM})
