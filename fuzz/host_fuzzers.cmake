# The fuzz targets of the test host's readers: the model file, the session
# script, the message file and the menu file. Included by the fuzz folder's
# CMakeLists.txt; each has its seed corpus in corpus/<name>/.
tev_add_fuzzer(host_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_model.cpp LIBS tevhost_view)
tev_add_fuzzer(host_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_script.cpp LIBS tevhost_user)
tev_add_fuzzer(host_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_messages.cpp LIBS tevhost_user)
tev_add_fuzzer(host_menus SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_menus.cpp LIBS tevhost_user)
