tandle_app_test(ThemePaletteTest ${CMAKE_CURRENT_LIST_DIR}/theme/ThemePaletteTest.cpp)
tandle_app_test(SymbolIconsTest ${CMAKE_CURRENT_LIST_DIR}/theme/SymbolIconsTest.cpp)
