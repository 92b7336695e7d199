# The running program's panels: the presenter on the real history and the popover's services.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ItemServicesImpl.h
    ${CMAKE_CURRENT_LIST_DIR}/ItemServicesImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelRuntime.h
    ${CMAKE_CURRENT_LIST_DIR}/PanelRuntime.cpp
)
