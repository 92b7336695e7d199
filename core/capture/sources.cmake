# Sources of core/capture.
target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ExcludedApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasteboardFilter.cpp
)
