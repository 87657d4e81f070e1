# Runs one session test (tevkit_add_session_test): the plug-in in the test
# host with the session script, in a fresh working directory.
#   cmake -DHOST=<host command> -DPLUGIN=<plug-in> -DSCRIPT=<script> -DWORK_DIR=<dir>
#         [-DMODEL=<model file>] [-DEXPECT=<transcript>] [-DBASE_DIR=<dir>]
#         [-DHOST_ARGS=<options>] -P tevkit_run_session.cmake
# With TEVKIT_RECORD set (and not 0) in the environment, EXPECT is written
# anew instead of compared.
cmake_minimum_required(VERSION 3.25)

set(args --strict --script ${SCRIPT})
if(BASE_DIR)
  list(APPEND args --base-dir ${BASE_DIR})
endif()
if(MODEL)
  list(APPEND args --model ${MODEL})
endif()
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
execute_process(COMMAND ${HOST} ${args} ${HOST_ARGS} ${PLUGIN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status} (tevhost's exit statuses are in its --help)")
endif()
