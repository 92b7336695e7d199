# Shared caches, memory trimming, direct actions, drag-out sources and the thumbnail view.
set(caches_tests ${CMAKE_CURRENT_LIST_DIR}/caches)
tandle_app_test(FileExistenceCacheTest ${caches_tests}/FileExistenceCacheTest.cpp)
