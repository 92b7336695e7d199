tandle_app_test(DesktopEntryTest ${CMAKE_CURRENT_LIST_DIR}/platform/DesktopEntryTest.cpp)
tandle_app_test(X11ClipboardOffscreenTest
    ${CMAKE_CURRENT_LIST_DIR}/platform/X11ClipboardOffscreenTest.cpp)
