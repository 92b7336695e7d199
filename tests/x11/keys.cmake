tandle_x11_test(X11HotkeysTest ${CMAKE_CURRENT_LIST_DIR}/keys/X11HotkeysTest.cpp)
tandle_x11_test(X11KeyWatcherTest ${CMAKE_CURRENT_LIST_DIR}/keys/X11KeyWatcherTest.cpp)
tandle_x11_test(X11KeySynthesizerTest ${CMAKE_CURRENT_LIST_DIR}/keys/X11KeySynthesizerTest.cpp)
