tandle_core_test(SmartDetectorTest
    ${CMAKE_CURRENT_LIST_DIR}/text/SmartDetectorColorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text/SmartDetectorLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text/SmartDetectorActionTest.cpp)
