tandle_bench(TextBench ${CMAKE_CURRENT_LIST_DIR}/text/TextBench.cpp)
