# The presentation panels: showing, placing and hiding them, the selection paste, window helpers.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DisplayStyle.h
    ${CMAKE_CURRENT_LIST_DIR}/PanelPlacement.h
    ${CMAKE_CURRENT_LIST_DIR}/PanelPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelPresenter.h
    ${CMAKE_CURRENT_LIST_DIR}/PanelPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelPresenterPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverPanel.h
    ${CMAKE_CURRENT_LIST_DIR}/PopoverPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectionPaste.h
    ${CMAKE_CURRENT_LIST_DIR}/SelectionPaste.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowAccessor.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowAccessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowDragHandle.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowDragHandle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowHelpers.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowHelpers.cpp
)
