# The running program's summon shortcut shows and hides the popover.
tandle_x11_test(TandlePopoverX11Test ${CMAKE_CURRENT_LIST_DIR}/wire/TandlePopoverX11Test.cpp)
target_compile_definitions(TandlePopoverX11Test PRIVATE TANDLE_PROGRAM="$<TARGET_FILE:tandle>")
add_dependencies(TandlePopoverX11Test tandle)
# The tests that start the whole program wait on it against real time; running them alone keeps
# a machine busy with the parallel suite from stretching their bounded waits.
set_tests_properties(TandleTrayX11Test StatusItemX11Test TandleCopyX11Test TandlePopoverX11Test
                     PROPERTIES RUN_SERIAL TRUE)
# The main road of the running program: summon, search, paste, star, tag, delete, paste stacks.
tandle_x11_test(TandleWalkX11Test ${CMAKE_CURRENT_LIST_DIR}/wire/TandleWalkX11Test.cpp)
target_compile_definitions(TandleWalkX11Test PRIVATE TANDLE_PROGRAM="$<TARGET_FILE:tandle>")
add_dependencies(TandleWalkX11Test tandle)
set_tests_properties(TandleWalkX11Test PROPERTIES RUN_SERIAL TRUE)
