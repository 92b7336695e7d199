# The application's start-up, lifecycle and status item, and the long-lived model objects.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppEvents.h
    ${CMAKE_CURRENT_LIST_DIR}/AppEvents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppEnvironment.h
    ${CMAKE_CURRENT_LIST_DIR}/AppEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegateServices.h
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegateStartup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegateStatusItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegateRuntime.h
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegateRuntime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MenuBarIcon.h
    ${CMAKE_CURRENT_LIST_DIR}/MenuBarIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusItem.h
    ${CMAKE_CURRENT_LIST_DIR}/StatusItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusItemBadge.h
    ${CMAKE_CURRENT_LIST_DIR}/StatusItemBadge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusItemTitle.h
    ${CMAKE_CURRENT_LIST_DIR}/StatusItemTitle.cpp
    ${CMAKE_SOURCE_DIR}/resources/app.qrc
)
