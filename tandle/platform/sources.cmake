target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PlatformName.h
)
