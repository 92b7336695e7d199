# The keyboard services: global hot keys, the key watcher, synthesised keys and their trust.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AccessibilityTrust.h
    ${CMAKE_CURRENT_LIST_DIR}/AccessibilityTrustX11.h
    ${CMAKE_CURRENT_LIST_DIR}/AccessibilityTrustX11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalHotkeys.h
    ${CMAKE_CURRENT_LIST_DIR}/GlobalHotkeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyCode.h
    ${CMAKE_CURRENT_LIST_DIR}/KeyCode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyGlyphs.h
    ${CMAKE_CURRENT_LIST_DIR}/KeyGlyphs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeySynthesizer.h
    ${CMAKE_CURRENT_LIST_DIR}/KeyWatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Hotkeys.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Hotkeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11KeyDisplay.h
    ${CMAKE_CURRENT_LIST_DIR}/X11KeyDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11KeySynthesizer.h
    ${CMAKE_CURRENT_LIST_DIR}/X11KeySynthesizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11KeyWatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/X11KeyWatcher.cpp
)
