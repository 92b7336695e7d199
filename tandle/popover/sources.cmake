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
# The minimal popover widget and the key hook that stands in for its panel's.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PopoverView.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelKeyFilter.h
    ${CMAKE_CURRENT_LIST_DIR}/PanelKeyFilter.cpp
)
