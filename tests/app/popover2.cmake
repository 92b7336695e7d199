# The popover's widgets: rows, row menus, transforms, text views, list and layout.
set(popover2_tests ${CMAKE_CURRENT_LIST_DIR}/popover2)
tandle_app_test(RowPresentationTest ${popover2_tests}/RowPresentationTest.cpp)
tandle_app_test(RowContextMenuTest ${popover2_tests}/RowContextMenuTest.cpp ${popover2_tests}/RowFixture.h)
tandle_app_test(TextTransformMenuTest ${popover2_tests}/TextTransformMenuTest.cpp ${popover2_tests}/RowFixture.h)
tandle_app_test(PopoverLayoutTest ${popover2_tests}/PopoverLayoutTest.cpp ${popover2_tests}/RowFixture.h)
tandle_app_test(TextViewsTest ${popover2_tests}/TextViewsTest.cpp)
