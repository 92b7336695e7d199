# The workspace: opening links and applications, the file manager, application icons.
pkg_check_modules(TANDLE_WORKSPACE_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(TandleApp PUBLIC PkgConfig::TANDLE_WORKSPACE_XCB)
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Workspace.h
    ${CMAKE_CURRENT_LIST_DIR}/IconTheme.h
    ${CMAKE_CURRENT_LIST_DIR}/IconTheme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowIcon.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopWorkspace.cpp
)
