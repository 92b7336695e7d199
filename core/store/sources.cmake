# Sources of core/store: HistoryStore, one file per concern.
target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HistoryFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreInsertion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStorePaging.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreQueries.cpp
)
