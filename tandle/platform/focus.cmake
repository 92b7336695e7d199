# Keyboard focus across applications and the window-system services of the panels.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FocusTracker.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Focus.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Focus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSystem.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowSystemX11.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowSystemX11.cpp
)
