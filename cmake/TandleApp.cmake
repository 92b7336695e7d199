# The Qt application: TandleApp holds everything but main(), so the app tests link it too.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg DBus Test)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xtst xi xfixes)

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

add_library(TandleApp STATIC)
target_include_directories(TandleApp PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(TandleApp PUBLIC TandleCore Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network
                                       Qt6::Svg Qt6::DBus PkgConfig::X11LIBS)

# Each folder lists its own sources in one or more *.cmake files, so folders can grow without touching each other.
foreach(area platform system shell presentation popover preview spotlight compact dock annotation settings)
    file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tandle/${area}/*.cmake)
    foreach(list ${lists})
        include(${list})
    endforeach()
endforeach()
add_subdirectory(${CMAKE_SOURCE_DIR}/tandle/links tandle-links)
