tandle_app_test(UpdateFeedTest ${CMAKE_CURRENT_LIST_DIR}/shell3/UpdateFeedTest.cpp)
tandle_app_test(UpdaterManagerTest ${CMAKE_CURRENT_LIST_DIR}/shell3/UpdaterManagerTest.cpp
                ${CMAKE_CURRENT_LIST_DIR}/shell3/FeedServer.h)
