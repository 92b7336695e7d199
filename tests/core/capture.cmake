tandle_core_test(PasteboardFilterTest ${CMAKE_CURRENT_LIST_DIR}/capture/PasteboardFilterTest.cpp)
tandle_core_test(ExcludedAppTest ${CMAKE_CURRENT_LIST_DIR}/capture/ExcludedAppTest.cpp)
