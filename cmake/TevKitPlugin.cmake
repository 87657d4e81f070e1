# tevkit_add_plugin(<name> <sources>...)
#
# Builds a Vorn plug-in: a shared module (a DLL on Windows) linked with the
# TevKit client library that exports exactly user_initialize_plus and
# user_terminate_plus and hides everything else. The plug-in's own sources
# define app_initialize and app_terminate. It compiles them with
# -Wfloat-conversion.

set(TEVKIT_PLUGIN_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(tevkit_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE TevKit::tevkit)
  # Entries without a typed prototype take 32-bit words: a double passed to
  # one is cut to an integer word. Warn of it (TEV_DOUBLE_WORDS passes a
  # double as its two words).
  target_compile_options(${name} PRIVATE -Wfloat-conversion)
  set_target_properties(${name} PROPERTIES PREFIX ""
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    target_sources(${name} PRIVATE ${TEVKIT_PLUGIN_SUPPORT_DIR}/tevkit_plugin.def)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  else()
    # The two exports live in the static library: name them, so that the
    # linker takes them from it (the .def file does this for the DLL).
    target_link_options(${name} PRIVATE
      -Wl,--undefined=user_initialize_plus -Wl,--undefined=user_terminate_plus
      -Wl,--version-script=${TEVKIT_PLUGIN_SUPPORT_DIR}/tevkit_plugin.map -Wl,--no-undefined)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${TEVKIT_PLUGIN_SUPPORT_DIR}/tevkit_plugin.map)
  endif()
endfunction()
