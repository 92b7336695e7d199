tandle_core_test(PasteStackTest
    ${CMAKE_CURRENT_LIST_DIR}/paste/PasteStackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paste/PasteStackPruneTest.cpp
)
tandle_core_test(PasteDelimiterTest ${CMAKE_CURRENT_LIST_DIR}/paste/PasteDelimiterTest.cpp)
