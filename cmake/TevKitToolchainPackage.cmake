# Included by the toolchain files. In an installed SDK they lie beside the
# TevKit package, and a project configured with one finds the package
# without being told where (a cross build's package search is otherwise
# confined to its root). A TevKit_DIR given on the command line wins.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/TevKitConfig.cmake AND NOT DEFINED TevKit_DIR)
  set(TevKit_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE PATH "The TevKit package of this toolchain's SDK")
endif()
