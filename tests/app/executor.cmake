tandle_app_test(QtExecutorTest ${CMAKE_CURRENT_LIST_DIR}/platform/QtExecutorTest.cpp)
