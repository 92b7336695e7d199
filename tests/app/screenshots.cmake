# Screenshot intake: folder access, the watcher and the platform services under them.
set(screenshots_tests ${CMAKE_CURRENT_LIST_DIR}/screenshots)
tandle_app_test(ScreenshotFolderAccessTest ${screenshots_tests}/ScreenshotFolderAccessTest.cpp)
tandle_app_test(ScreenshotWatcherTest ${screenshots_tests}/ScreenshotWatcherTest.cpp)
