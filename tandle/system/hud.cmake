# The paste-stack heads-up panel: its controller and its view.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PasteStackHUDController.h
    ${CMAKE_CURRENT_LIST_DIR}/PasteStackHUDController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasteStackHUDView.h
    ${CMAKE_CURRENT_LIST_DIR}/PasteStackHUDView.cpp
)
