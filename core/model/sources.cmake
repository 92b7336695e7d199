target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ItemKind.cpp
)
