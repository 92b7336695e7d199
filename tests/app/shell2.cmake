tandle_app_test(PanelPlacementTest ${CMAKE_CURRENT_LIST_DIR}/shell2/PanelPlacementTest.cpp)
tandle_app_test(PanelPresenterTest
    ${CMAKE_CURRENT_LIST_DIR}/shell2/PanelPresenterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell2/PresenterFixture.h)
tandle_app_test(PopoverPanelTest ${CMAKE_CURRENT_LIST_DIR}/shell2/PopoverPanelTest.cpp)
tandle_app_test(SelectionPasteTest
    ${CMAKE_CURRENT_LIST_DIR}/shell2/SelectionPasteTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell2/PresenterFixture.h)
tandle_app_test(WindowHelpersTest ${CMAKE_CURRENT_LIST_DIR}/shell2/WindowHelpersTest.cpp)
