tandle_app_test(ClipboardMonitorTest
    ${CMAKE_CURRENT_LIST_DIR}/monitor/ClipboardMonitorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor/MonitorFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/monitor/TestImages.h)
tandle_app_test(ClipboardWritersTest
    ${CMAKE_CURRENT_LIST_DIR}/monitor/ClipboardWritersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor/MonitorFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/monitor/TestImages.h)
