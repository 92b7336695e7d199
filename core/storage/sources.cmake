# Sources of core/storage.
target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HistorySql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemRow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SQLiteHistoryDatabase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SQLiteHistoryDatabaseBulk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SQLiteHistoryDatabaseItems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Statement.cpp
)
