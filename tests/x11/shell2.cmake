# Each program runs twice: on the bare server, and again under openbox, an EWMH window manager
# that moves the focus itself when asked to.
function(shell2_x11_test name)
    tandle_x11_test(${name} ${ARGN} ${CMAKE_CURRENT_LIST_DIR}/shell2/X11TestDesktop.h)
    add_test(NAME ${name}UnderOpenbox COMMAND ${name})
    set_tests_properties(${name}UnderOpenbox PROPERTIES LABELS x11
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=0;TANDLE_TEST_WM=openbox")
endfunction()

shell2_x11_test(SelectionPasteX11Test ${CMAKE_CURRENT_LIST_DIR}/shell2/SelectionPasteX11Test.cpp)
shell2_x11_test(X11FocusTest ${CMAKE_CURRENT_LIST_DIR}/shell2/X11FocusTest.cpp)
