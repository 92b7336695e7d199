tandle_app_test(PasteStackHUDControllerTest
    ${CMAKE_CURRENT_LIST_DIR}/hud/PasteStackHUDControllerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hud/HUDFixture.h)
tandle_app_test(PasteStackHUDViewTest
    ${CMAKE_CURRENT_LIST_DIR}/hud/PasteStackHUDViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hud/HUDFixture.h)
