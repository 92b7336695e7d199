# The toast presenter.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ToastPresenter.h
    ${CMAKE_CURRENT_LIST_DIR}/ToastPresenter.cpp
)
