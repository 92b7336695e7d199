tandle_bench(HistoryStoreBench ${CMAKE_CURRENT_LIST_DIR}/store/HistoryStoreBench.cpp)
