# Sources of core/text: detectors, syntax badge, statistics and transforms.
target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CaseTransforms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CodeSyntaxDetector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColorDetection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetectedSyntax.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetectionPatterns.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DirectAction.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EncodingTransforms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IdentifierTransforms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemDetection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinkDetection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PercentEncoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegexSearch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmartDetector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StrictJson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextScan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextStatistics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TitleCase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UrlHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WordCount.cpp
)
