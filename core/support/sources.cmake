target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManualExecutor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Unicode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Uuid.cpp
)
