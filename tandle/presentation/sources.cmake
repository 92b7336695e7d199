# Sources of tandle/presentation: the logic the four presentations share, without widgets.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KeyChord.h
    ${CMAKE_CURRENT_LIST_DIR}/KeyChord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Staging.h
    ${CMAKE_CURRENT_LIST_DIR}/Staging.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Paging.h
    ${CMAKE_CURRENT_LIST_DIR}/ItemServices.h
    ${CMAKE_CURRENT_LIST_DIR}/ItemActions.h
    ${CMAKE_CURRENT_LIST_DIR}/ItemActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MenuEntry.h
    ${CMAKE_CURRENT_LIST_DIR}/MenuEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.h
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
)
