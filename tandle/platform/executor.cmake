target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/QtExecutor.h
    ${CMAKE_CURRENT_LIST_DIR}/QtExecutor.cpp
)
