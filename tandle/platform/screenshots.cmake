# Platform services of screenshot intake: folder watch, folder chooser, Trash, xattrs, location.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FolderWatch.h
    ${CMAKE_CURRENT_LIST_DIR}/InotifyFolderWatch.h
    ${CMAKE_CURRENT_LIST_DIR}/InotifyFolderWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderChooser.h
    ${CMAKE_CURRENT_LIST_DIR}/FolderChooserDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/FolderChooserDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExtendedAttributes.h
    ${CMAKE_CURRENT_LIST_DIR}/ExtendedAttributes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Trash.h
    ${CMAKE_CURRENT_LIST_DIR}/TrashFreedesktop.h
    ${CMAKE_CURRENT_LIST_DIR}/TrashFreedesktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotLocation.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotLocation.cpp
)
