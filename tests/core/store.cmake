tandle_core_test(HistoryStoreTest
    ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStoreFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStoreInsertionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStoreFilterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStorePagingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStoreQueriesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStoreImagesTest.cpp
)
