tandle_core_test(SignalTest ${CMAKE_CURRENT_LIST_DIR}/support/SignalTest.cpp)
tandle_core_test(ManualExecutorTest ${CMAKE_CURRENT_LIST_DIR}/support/ManualExecutorTest.cpp)
tandle_core_test(UuidTest ${CMAKE_CURRENT_LIST_DIR}/support/UuidTest.cpp)
tandle_core_test(UnicodeTest ${CMAKE_CURRENT_LIST_DIR}/support/UnicodeTest.cpp)
