# Themes, palettes and the symbol icons every view draws with.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppTheme.h
    ${CMAKE_CURRENT_LIST_DIR}/AppTheme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThemePalette.h
    ${CMAKE_CURRENT_LIST_DIR}/ThemePalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SymbolIcons.h
    ${CMAKE_CURRENT_LIST_DIR}/SymbolIcons.cpp
    ${CMAKE_SOURCE_DIR}/resources/symbols.qrc
)
