# Sources of tandle/popover: the default presentation's model, key map and widgets.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PopoverState.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverModel.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverKeyMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverListCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverKeyCoordinator.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverKeyCoordinator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SearchFieldKeys.h
    ${CMAKE_CURRENT_LIST_DIR}/SearchFieldKeys.cpp
)
# The popover's content: its layout hosted in the panel.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PopoverView.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverView.cpp
)
