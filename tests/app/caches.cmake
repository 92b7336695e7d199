# Shared caches, memory trimming, direct actions, drag-out sources and the thumbnail view.
set(caches_tests ${CMAKE_CURRENT_LIST_DIR}/caches)
tandle_app_test(FileExistenceCacheTest ${caches_tests}/FileExistenceCacheTest.cpp)
tandle_app_test(MemoryCacheTest ${caches_tests}/MemoryCacheTest.cpp)
tandle_app_test(ThumbnailCacheTest ${caches_tests}/ThumbnailCacheTest.cpp)
tandle_app_test(RelativeTimeTextTest ${caches_tests}/RelativeTimeTextTest.cpp)
tandle_app_test(AppIconCacheTest ${caches_tests}/AppIconCacheTest.cpp)
tandle_app_test(MemoryCoordinatorTest ${caches_tests}/MemoryCoordinatorTest.cpp)
tandle_app_test(DirectActionHandlerTest ${caches_tests}/DirectActionHandlerTest.cpp)
