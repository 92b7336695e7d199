tandle_app_test(DesktopEntryTest ${CMAKE_CURRENT_LIST_DIR}/platform/DesktopEntryTest.cpp)
