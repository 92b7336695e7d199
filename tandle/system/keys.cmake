# The keyboard side of the system: the summon key, key access, the paste stack's keys.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AccessibilityAccess.h
    ${CMAKE_CURRENT_LIST_DIR}/AccessibilityAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HotkeyCenter.h
    ${CMAKE_CURRENT_LIST_DIR}/HotkeyCenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasteQueueMonitor.h
    ${CMAKE_CURRENT_LIST_DIR}/PasteQueueMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RepeatingTimer.h
    ${CMAKE_CURRENT_LIST_DIR}/StackHotkeyManager.h
    ${CMAKE_CURRENT_LIST_DIR}/StackHotkeyManager.cpp
)
