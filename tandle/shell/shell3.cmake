# Onboarding, dock-edge dragging with its snap overlay, and the software updater.
set(TANDLE_UPDATE_FEED_URL "" CACHE STRING
    "Address (http or https) of the release feed the updater reads; empty disables update checks")

target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DockEdge.h
    ${CMAKE_CURRENT_LIST_DIR}/DockEdge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockSnapOverlayView.h
    ${CMAKE_CURRENT_LIST_DIR}/DockSnapOverlayView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockSnapOverlayController.h
    ${CMAKE_CURRENT_LIST_DIR}/DockSnapOverlayController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockDrag.h
    ${CMAKE_CURRENT_LIST_DIR}/DockDrag.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockDragArea.h
    ${CMAKE_CURRENT_LIST_DIR}/DockDragArea.cpp
)

target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFeed.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFeed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFeedAlert.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFeedAlert.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdaterManager.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdaterManager.cpp
)
# The feed address and the version it is compared with reach only the updater's source.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/UpdaterManager.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    "TANDLE_UPDATE_FEED_URL=\"${TANDLE_UPDATE_FEED_URL}\""
    "TANDLE_APP_VERSION=\"${PROJECT_VERSION}\"")

target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingServices.h
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingFlow.h
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingFlow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingCards.h
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingCards.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingPages.h
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingPages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingView.h
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingWindowController.h
    ${CMAKE_CURRENT_LIST_DIR}/OnboardingWindowController.cpp
)
