# Shared caches, memory trimming, direct actions, drag-out sources and the thumbnail view.
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MemoryCache.h
    ${CMAKE_CURRENT_LIST_DIR}/FileExistenceCache.h
    ${CMAKE_CURRENT_LIST_DIR}/FileExistenceCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThumbnailCache.h
    ${CMAKE_CURRENT_LIST_DIR}/ThumbnailCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppIconCache.h
    ${CMAKE_CURRENT_LIST_DIR}/AppIconCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RelativeTimeText.h
    ${CMAKE_CURRENT_LIST_DIR}/RelativeTimeText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryPressureSource.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryPressurePSI.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryPressurePSI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryCoordinator.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryCoordinator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DirectActionHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/DirectActionHandler.cpp
)
target_sources(TandleApp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DragSourceView.h
    ${CMAKE_CURRENT_LIST_DIR}/DragSourceView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileDragSource.h
    ${CMAKE_CURRENT_LIST_DIR}/FileDragSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotDragSource.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotDragSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextDragSource.h
    ${CMAKE_CURRENT_LIST_DIR}/TextDragSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AsyncThumbnailView.h
    ${CMAKE_CURRENT_LIST_DIR}/AsyncThumbnailView.cpp
)
