# The clipboard, the frontmost application and the platform factory.
pkg_check_modules(TANDLE_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(TandleApp PUBLIC PkgConfig::TANDLE_XCB)
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clipboard.h
    ${CMAKE_CURRENT_LIST_DIR}/DefaultsKeys.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrontmostApplication.h
    ${CMAKE_CURRENT_LIST_DIR}/FrontmostApplicationX11.h
    ${CMAKE_CURRENT_LIST_DIR}/FrontmostApplicationX11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlatformFactory.h
    ${CMAKE_CURRENT_LIST_DIR}/PlatformFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11Clipboard.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Clipboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11ClipboardReader.h
    ${CMAKE_CURRENT_LIST_DIR}/X11ClipboardReader.cpp
)
