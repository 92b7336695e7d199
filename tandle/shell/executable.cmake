# The `tandle` program: main() only; everything else is in TandleApp.
add_executable(tandle ${CMAKE_SOURCE_DIR}/tandle/main.cpp)
target_link_libraries(tandle PRIVATE TandleApp)
install(TARGETS tandle RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tandle.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/AppIcon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME tandle.svg)
