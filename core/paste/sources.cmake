# Sources of core/paste.
target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PasteDelimiter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasteStack.cpp
)
