# Screenshot intake: the granted folder and the watcher that adds new screenshots.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotFolderAccess.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotFolderAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotName.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotWatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotWatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotWatcherReading.cpp
)
