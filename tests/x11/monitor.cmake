tandle_x11_test(ClipboardMonitorX11Test ${CMAKE_CURRENT_LIST_DIR}/monitor/ClipboardMonitorX11Test.cpp)
target_link_libraries(ClipboardMonitorX11Test PRIVATE PkgConfig::TANDLE_XCB)
target_compile_definitions(ClipboardMonitorX11Test PRIVATE
    TANDLE_CLIPBOARD_OWNER="$<TARGET_FILE:ClipboardOwner>")
add_dependencies(ClipboardMonitorX11Test ClipboardOwner)
