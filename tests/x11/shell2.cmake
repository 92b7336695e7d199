tandle_x11_test(SelectionPasteX11Test
    ${CMAKE_CURRENT_LIST_DIR}/shell2/SelectionPasteX11Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell2/X11TestDesktop.h)
# The same paste under an EWMH window manager, which gives the focus back on request.
add_test(NAME SelectionPasteX11UnderOpenbox COMMAND SelectionPasteX11Test)
set_tests_properties(SelectionPasteX11UnderOpenbox PROPERTIES LABELS x11
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TANDLE_TEST_WM=openbox")
tandle_x11_test(X11FocusTest
    ${CMAKE_CURRENT_LIST_DIR}/shell2/X11FocusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell2/X11TestDesktop.h)
add_test(NAME X11FocusUnderOpenbox COMMAND X11FocusTest)
set_tests_properties(X11FocusUnderOpenbox PROPERTIES LABELS x11
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TANDLE_TEST_WM=openbox")
