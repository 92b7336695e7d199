# Sources of core/store: HistoryStore, one file per concern.
target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HistoryFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreCleanup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreDeletion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreImages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreInsertion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStorePaging.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreQueries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryStoreTags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageCandidate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageImportTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LegacyHistoryImport.cpp
)
