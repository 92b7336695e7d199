# Sources of the popover's bars: categories and application filter.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CategoryBar.h
    ${CMAKE_CURRENT_LIST_DIR}/CategoryBar.cpp
)
# The bottom toolbar and the commands on the picks.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PopoverToolbar.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverToolbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverPickCommands.cpp
)
# The stack bar and the cancel banner of a running stack.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StackBar.h
    ${CMAKE_CURRENT_LIST_DIR}/StackBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StackHelpPopover.h
    ${CMAKE_CURRENT_LIST_DIR}/StackHelpPopover.cpp
)
# The real bars handed to the popover's layout.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PopoverPieceSet.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverPieceSet.cpp
)
# Tags: prompts, menus and the tag bar.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PopoverTags.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverTags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TagBar.h
    ${CMAKE_CURRENT_LIST_DIR}/TagBar.cpp
)
# The note composer and the filtered list's empty state.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/NoteComposer.h
    ${CMAKE_CURRENT_LIST_DIR}/NoteComposer.cpp
)
