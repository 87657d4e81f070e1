# Runs one session test (tevkit_add_session_test): the plug-in in the test
# host with the session script, in a fresh working directory.
#   cmake -DPLUGIN=<plug-in> -DSCRIPT=<script> -DWORK_DIR=<dir> -DHOST_WORDS=<n>
#         [-DMODEL=<model file>] [-DEXPECT=<transcript>] [-DBASE_DIR=<dir>] [-DSTUBS=<stubs file>]
#         -P tevkit_run_session.cmake -- <host command> [<tevhost options>...]
# After "--" come the host command (its first HOST_WORDS arguments) and
# more tevhost options, each passed to the host as one argument.
# With TEVKIT_RECORD set (and not 0) in the environment, EXPECT is written
# anew instead of compared. The run's transcript is kept in the working
# directory as tevhost-transcript.txt; a failed run says what its exit
# status means, in the host's own words (tevhost --help).
cmake_minimum_required(VERSION 3.25)

# The host command and the options after "--".
set(host)
set(host_args)
set(after_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_dashes)
    list(LENGTH host taken)
    if(taken LESS HOST_WORDS)
      list(APPEND host "${CMAKE_ARGV${i}}")
    else()
      list(APPEND host_args "${CMAKE_ARGV${i}}")
    endif()
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes TRUE)
  endif()
endforeach()
if(NOT host)
  message(FATAL_ERROR "no host command after --")
endif()

# --confine: where the kernel allows it, the plug-in cannot write outside
# its working directory; a write there is noted in any case, which fails
# the test.
set(args --strict --confine --script ${SCRIPT})
foreach(option base-dir:BASE_DIR model:MODEL stubs:STUBS)
  string(REPLACE ":" ";" option ${option})
  list(GET option 0 flag)
  list(GET option 1 variable)
  if(${variable})
    list(APPEND args --${flag} ${${variable}})
  endif()
endforeach()
if(EXPECT)
  if(NOT "$ENV{TEVKIT_RECORD}" STREQUAL "" AND NOT "$ENV{TEVKIT_RECORD}" STREQUAL "0")
    list(APPEND args --record ${EXPECT})
  elseif(NOT EXISTS ${EXPECT})
    message(FATAL_ERROR "no recorded transcript ${EXPECT}: record it with TEVKIT_RECORD=1 in the environment")
  else()
    list(APPEND args --expect ${EXPECT})
  endif()
endif()

# Files the plug-in wrote in an earlier run must not count in this one.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(transcript ${WORK_DIR}/tevhost-transcript.txt)
execute_process(COMMAND ${host} ${args} ${host_args} ${PLUGIN} WORKING_DIRECTORY ${WORK_DIR}
  OUTPUT_VARIABLE output RESULT_VARIABLE status)
# Written once the run is over, so that the plug-in never sees it; shown
# as the host wrote it (its messages on standard error came through as they
# were written).
file(WRITE ${transcript} "${output}")
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${transcript})
if(status EQUAL 0)
  return()
endif()

# What the status means, from the host's list of exit statuses.
set(meaning)
if(status MATCHES "^[0-9]+$")
  execute_process(COMMAND ${host} --help OUTPUT_VARIABLE help ERROR_QUIET)
  if(help MATCHES "\n *${status}  ([^\n]+)")
    set(meaning " (${CMAKE_MATCH_1})")
  endif()
endif()
message(FATAL_ERROR "the session ended with status ${status}${meaning}; "
                    "the transcript of the run is in ${transcript}")
