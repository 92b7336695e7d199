# The popover's bars: categories and application filter.
set(popover3_tests ${CMAKE_CURRENT_LIST_DIR}/popover3)
tandle_app_test(CategoryBarTest ${popover3_tests}/CategoryBarTest.cpp)
tandle_app_test(PopoverToolbarTest ${popover3_tests}/PopoverToolbarTest.cpp)
tandle_app_test(StackBarTest ${popover3_tests}/StackBarTest.cpp)
tandle_app_test(PopoverTagsTest ${popover3_tests}/PopoverTagsTest.cpp)
tandle_app_test(NoteComposerTest ${popover3_tests}/NoteComposerTest.cpp)
tandle_app_test(StackHelpPopoverTest ${popover3_tests}/StackHelpPopoverTest.cpp)
