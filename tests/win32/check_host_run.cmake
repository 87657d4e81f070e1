# Runs the Windows test host under Wine and checks how it ended.
#   cmake -DRUN=<emulator and tevhost.exe>;<arguments> -DDIR=<working dir>
#         -DSTATUS=<exit status> [-DOUT=<texts the output holds, in order>]
#         [-DFILES=<files the run leaves in DIR>] [-DENV=<NAME=VALUE>...] -P check_host_run.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${RUN} WORKING_DIRECTORY ${DIR}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(REPLACE "\r" "" out "${out}")
set(all "${out}${err}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "tevhost.exe ended with ${status}, expected ${STATUS}\n--- output:\n${out}\n--- errors:\n${err}")
endif()
set(rest "${all}")
foreach(text IN LISTS OUT)
  string(FIND "${rest}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the output lacks (or has out of order) \"${text}\"\n--- output:\n${out}\n--- errors:\n${err}")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
foreach(f IN LISTS FILES)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "the run left no ${f} in ${DIR}\n--- output:\n${out}")
  endif()
endforeach()
