# The running program's summon shortcut shows and hides the popover.
tandle_x11_test(TandlePopoverX11Test ${CMAKE_CURRENT_LIST_DIR}/wire/TandlePopoverX11Test.cpp)
target_compile_definitions(TandlePopoverX11Test PRIVATE TANDLE_PROGRAM="$<TARGET_FILE:tandle>")
add_dependencies(TandlePopoverX11Test tandle)
