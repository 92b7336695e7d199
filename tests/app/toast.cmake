tandle_app_test(ToastPresenterTest ${CMAKE_CURRENT_LIST_DIR}/shell/ToastPresenterTest.cpp)
