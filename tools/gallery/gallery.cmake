# tandle-gallery: renders the popover offscreen over a fixture history into PNG files, in both
# themes and colour schemes, for reviewers. Built with the app, never installed.
add_executable(tandle-gallery
    ${CMAKE_CURRENT_LIST_DIR}/GalleryMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GalleryScene.h
    ${CMAKE_CURRENT_LIST_DIR}/GalleryScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GalleryServices.h
    ${CMAKE_CURRENT_LIST_DIR}/GalleryHistory.h
    ${CMAKE_CURRENT_LIST_DIR}/GalleryHistory.cpp)
target_link_libraries(tandle-gallery PRIVATE TandleApp)
