target_sources(TandleCore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AutoCleanupInterval.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClipboardItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClipboardItemJson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CustomTagJson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterEmptyStateFormatter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemCategory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemKind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JsonFields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MenuBarIconStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasteboardPillText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickerPlacement.cpp
)
