# The application delegate, its environment and the status item.
tandle_app_test(AppDelegateStartupTest ${CMAKE_CURRENT_LIST_DIR}/shell/AppDelegateStartupTest.cpp)
tandle_app_test(StatusItemTest ${CMAKE_CURRENT_LIST_DIR}/shell/StatusItemTest.cpp)
tandle_app_test(StatusItemTitleTest ${CMAKE_CURRENT_LIST_DIR}/shell/StatusItemTitleTest.cpp)
tandle_app_test(AppEnvironmentTest ${CMAKE_CURRENT_LIST_DIR}/shell/AppEnvironmentTest.cpp)
