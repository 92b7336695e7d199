# The popover: its model, key map, search field keys, list commands and widget.
tandle_app_test(SearchFieldKeysTest ${CMAKE_CURRENT_LIST_DIR}/popover/SearchFieldKeysTest.cpp)
tandle_app_test(PopoverKeyMapTest
    ${CMAKE_CURRENT_LIST_DIR}/popover/PopoverKeyMapTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popover/PopoverFixture.h)
tandle_app_test(PopoverModelTest
    ${CMAKE_CURRENT_LIST_DIR}/popover/PopoverModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popover/PopoverFixture.h)
tandle_app_test(PopoverListCommandsTest
    ${CMAKE_CURRENT_LIST_DIR}/popover/PopoverListCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popover/PopoverFixture.h)
tandle_app_test(PopoverViewTest
    ${CMAKE_CURRENT_LIST_DIR}/popover/PopoverViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popover/PopoverFixture.h)
