tandle_x11_test(ToastPanelX11Test ${CMAKE_CURRENT_LIST_DIR}/shell/ToastPanelX11Test.cpp)
