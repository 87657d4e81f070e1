# tevkit_add_session_test(NAME <name> PLUGIN <plug-in target or file>
#                         SCRIPT <session script> [MODEL <model file>]
#                         [EXPECT <transcript>] [BASE_DIR <dir>] [STUBS <stubs file>]
#                         [HOST_ARGS <tevhost options>...])
#
# Adds a CTest test that runs the plug-in in the test host with the session
# script, in a fresh working directory of its own (the plug-in's files land
# there), with the host's --strict: the test fails when the host or the
# plug-in crashes, ends the process or does not return from a call within
# the host's --timeout (120 seconds unless HOST_ARGS give another), when
# the host notes something the plug-in did wrong (a file opened for
# writing outside its working directory included; with --confine, where
# the kernel allows it, such a write fails too), and,
# with EXPECT, when the transcript differs from the recorded one (the host
# prints the difference as a unified diff). BASE_DIR holds the plug-in's
# text tree (default: the current source directory); MODEL is a model file
# instead of the host's built-in demo part; STUBS a stubs file (tevhost
# --stubs). Their relative paths are taken from the current source
# directory. HOST_ARGS are more tevhost options, each item one argument
# ("HOST_ARGS --language 1"); the host takes paths in them from the
# session's working directory.
#
# A failed test says what its exit status means, and leaves the run's
# transcript in the working directory as tevhost-transcript.txt.
#
# To record the transcripts anew, run the tests with TEVKIT_RECORD=1 in the
# environment: each EXPECT file is then written instead of compared.
#
# The host runs through TEVKIT_HOST_COMMAND, which the package sets to its
# bin/tevhost-run (under qemu-i386 where the kernel cannot run 32-bit
# programs).

set(TEVKIT_RUN_SESSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/tevkit_run_session.cmake)

function(tevkit_add_session_test)
  cmake_parse_arguments(PARSE_ARGV 0 S "" "NAME;PLUGIN;SCRIPT;MODEL;EXPECT;BASE_DIR;STUBS" "HOST_ARGS")
  foreach(required NAME PLUGIN SCRIPT)
    if(NOT S_${required})
      message(FATAL_ERROR "tevkit_add_session_test: ${required} is missing")
    endif()
  endforeach()
  if(S_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tevkit_add_session_test(${S_NAME}): unknown arguments ${S_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TEVKIT_HOST_COMMAND)
    message(FATAL_ERROR "tevkit_add_session_test(${S_NAME}): this TevKit has no test host "
                        "(it comes with the SDK unless built with -DTEVKIT_HOST=OFF; session tests run there)")
  endif()
  if(TARGET ${S_PLUGIN})
    set(plugin $<TARGET_FILE:${S_PLUGIN}>)
  else()
    get_filename_component(plugin ${S_PLUGIN} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT S_BASE_DIR)
    set(S_BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(defines)
  foreach(path SCRIPT MODEL EXPECT BASE_DIR STUBS)
    if(S_${path})
      get_filename_component(full ${S_${path}} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND defines -D${path}=${full})
    endif()
  endforeach()
  # The host command and its options go after "--", one argument each;
  # HOST_WORDS says where the command ends.
  list(LENGTH TEVKIT_HOST_COMMAND host_words)
  add_test(NAME ${S_NAME}
    COMMAND ${CMAKE_COMMAND} -DPLUGIN=${plugin} ${defines} -DHOST_WORDS=${host_words}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${S_NAME}.session -P ${TEVKIT_RUN_SESSION_SCRIPT}
            -- ${TEVKIT_HOST_COMMAND} --timeout=120 ${S_HOST_ARGS})
  set_tests_properties(${S_NAME} PROPERTIES LABELS session)
endfunction()
