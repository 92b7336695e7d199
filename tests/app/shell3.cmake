tandle_app_test(UpdateFeedTest ${CMAKE_CURRENT_LIST_DIR}/shell3/UpdateFeedTest.cpp)
tandle_app_test(UpdaterManagerTest ${CMAKE_CURRENT_LIST_DIR}/shell3/UpdaterManagerTest.cpp
                ${CMAKE_CURRENT_LIST_DIR}/shell3/FeedServer.h)
tandle_app_test(DockEdgeTest ${CMAKE_CURRENT_LIST_DIR}/shell3/DockEdgeTest.cpp)
tandle_app_test(DockDragTest ${CMAKE_CURRENT_LIST_DIR}/shell3/DockDragTest.cpp)
tandle_app_test(OnboardingFlowTest ${CMAKE_CURRENT_LIST_DIR}/shell3/OnboardingFlowTest.cpp
                ${CMAKE_CURRENT_LIST_DIR}/shell3/OnboardingFakes.h)
tandle_app_test(OnboardingWindowTest ${CMAKE_CURRENT_LIST_DIR}/shell3/OnboardingWindowTest.cpp
                ${CMAKE_CURRENT_LIST_DIR}/shell3/OnboardingFakes.h)
