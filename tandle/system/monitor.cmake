# The clipboard monitor and writers, the clipboard preview, image conversion.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClipboardMonitor.h
    ${CMAKE_CURRENT_LIST_DIR}/ClipboardMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClipboardMonitorWriters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageConversion.h
    ${CMAKE_CURRENT_LIST_DIR}/ImageConversion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasteboardPreview.h
    ${CMAKE_CURRENT_LIST_DIR}/PasteboardPreview.cpp
)
