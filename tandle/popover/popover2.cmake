# Sources of the popover's widgets: layout, header, list, rows, row menus, transforms, text views.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RowPresentation.h
    ${CMAKE_CURRENT_LIST_DIR}/RowPresentation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextTransformMenu.h
    ${CMAKE_CURRENT_LIST_DIR}/TextTransformMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryRowActions.h
    ${CMAKE_CURRENT_LIST_DIR}/HistoryRowActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowContextMenu.h
    ${CMAKE_CURRENT_LIST_DIR}/RowContextMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverTextView.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverTextView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextViews.h
    ${CMAKE_CURRENT_LIST_DIR}/TextViews.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowContent.h
    ${CMAKE_CURRENT_LIST_DIR}/RowContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowContentChips.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryRowHeader.h
    ${CMAKE_CURRENT_LIST_DIR}/HistoryRowHeader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryRow.h
    ${CMAKE_CURRENT_LIST_DIR}/HistoryRow.cpp
)
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TransformPopover.h
    ${CMAKE_CURRENT_LIST_DIR}/TransformPopover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverHistoryList.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverHistoryList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotAccessBanner.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotAccessBanner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverHeader.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverHeader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverLayoutRules.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverLayoutRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverLayout.cpp
)
