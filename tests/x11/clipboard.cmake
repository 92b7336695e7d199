# Another application for the clipboard tests: owns the selection and offers several targets.
add_executable(ClipboardOwner ${CMAKE_SOURCE_DIR}/tests/support/ClipboardOwner.cpp)
target_link_libraries(ClipboardOwner PRIVATE PkgConfig::TANDLE_XCB)

tandle_x11_test(X11ClipboardTest ${CMAKE_CURRENT_LIST_DIR}/platform/X11ClipboardTest.cpp)
target_compile_definitions(X11ClipboardTest PRIVATE
    TANDLE_CLIPBOARD_OWNER="$<TARGET_FILE:ClipboardOwner>")
add_dependencies(X11ClipboardTest ClipboardOwner)

tandle_x11_test(FrontmostApplicationX11Test
    ${CMAKE_CURRENT_LIST_DIR}/platform/FrontmostApplicationX11Test.cpp)
target_link_libraries(FrontmostApplicationX11Test PRIVATE PkgConfig::TANDLE_XCB)

tandle_x11_test(FrontmostApplicationOpenboxTest
    ${CMAKE_CURRENT_LIST_DIR}/platform/FrontmostApplicationOpenboxTest.cpp)
target_link_libraries(FrontmostApplicationOpenboxTest PRIVATE PkgConfig::TANDLE_XCB)
