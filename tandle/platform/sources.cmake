target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PlatformName.h
    ${CMAKE_CURRENT_LIST_DIR}/UserDefaults.h
    ${CMAKE_CURRENT_LIST_DIR}/UserDefaults.cpp
)
