tandle_core_test(SQLiteHistoryDatabaseTest
    ${CMAKE_CURRENT_LIST_DIR}/storage/HistoryFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage/SQLiteHistoryDatabaseBulkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage/SQLiteHistoryDatabaseItemsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage/SQLiteHistoryDatabaseOpenTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage/SQLiteHistoryDatabasePageTest.cpp
)
target_link_libraries(SQLiteHistoryDatabaseTest PRIVATE SQLite::SQLite3)
