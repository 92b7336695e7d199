# The whole program under Xvfb, with and without a tray host.
tandle_x11_test(TandleTrayX11Test ${CMAKE_CURRENT_LIST_DIR}/shell/TandleTrayX11Test.cpp)
target_compile_definitions(TandleTrayX11Test PRIVATE TANDLE_PROGRAM="$<TARGET_FILE:tandle>")
add_dependencies(TandleTrayX11Test tandle)

tandle_x11_test(StatusItemX11Test ${CMAKE_CURRENT_LIST_DIR}/shell/StatusItemX11Test.cpp)

# A copy in another client reaches the history file within a second.
tandle_x11_test(TandleCopyX11Test ${CMAKE_CURRENT_LIST_DIR}/shell/TandleCopyX11Test.cpp)
target_compile_definitions(TandleCopyX11Test PRIVATE TANDLE_PROGRAM="$<TARGET_FILE:tandle>")
add_dependencies(TandleCopyX11Test tandle)
