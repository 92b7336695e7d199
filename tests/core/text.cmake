tandle_core_test(SmartDetectorTest
    ${CMAKE_CURRENT_LIST_DIR}/text/SmartDetectorColorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text/SmartDetectorLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text/SmartDetectorActionTest.cpp)
tandle_core_test(CodeSyntaxDetectorTest ${CMAKE_CURRENT_LIST_DIR}/text/CodeSyntaxDetectorTest.cpp)
tandle_core_test(TextStatisticsTest ${CMAKE_CURRENT_LIST_DIR}/text/TextStatisticsTest.cpp)
tandle_core_test(TextTransformTest
    ${CMAKE_CURRENT_LIST_DIR}/text/TextTransformTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text/JsonTransformTest.cpp)
tandle_core_test(TextBadInputTest ${CMAKE_CURRENT_LIST_DIR}/text/BadInputTest.cpp)
