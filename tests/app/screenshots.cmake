# Screenshot intake: folder access, the watcher and the platform services under them.
set(screenshots_tests ${CMAKE_CURRENT_LIST_DIR}/screenshots)
tandle_app_test(ScreenshotFolderAccessTest ${screenshots_tests}/ScreenshotFolderAccessTest.cpp)
tandle_app_test(ScreenshotWatcherTest ${screenshots_tests}/ScreenshotWatcherTest.cpp)
tandle_app_test(ScreenshotRecognitionTest ${screenshots_tests}/ScreenshotRecognitionTest.cpp)
tandle_app_test(InotifyFolderWatchTest ${screenshots_tests}/InotifyFolderWatchTest.cpp)
tandle_app_test(TrashFreedesktopTest ${screenshots_tests}/TrashFreedesktopTest.cpp)
tandle_app_test(FolderChooserDialogTest ${screenshots_tests}/FolderChooserDialogTest.cpp)
