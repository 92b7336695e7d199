tandle_app_test(UserDefaultsTest ${CMAKE_CURRENT_LIST_DIR}/platform/UserDefaultsTest.cpp)
