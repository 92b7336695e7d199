tandle_bench(HistoryStoreBench
    ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStoreBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStoreCleanupBench.cpp
)
