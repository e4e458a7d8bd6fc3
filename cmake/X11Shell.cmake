# The X11 shell inside klotterin.

pkg_check_modules(KLOTTERIN_X11 REQUIRED IMPORTED_TARGET x11 xext xfixes xrandr xi)

file(GLOB KLOTTERIN_X11_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/x11/*.cpp)
target_sources(klotterin PRIVATE ${KLOTTERIN_X11_SOURCES})
target_link_libraries(klotterin PRIVATE PkgConfig::KLOTTERIN_X11)
