# klotterin: the X11 shell around the core (the install rules are in cmake/Packaging.cmake).

pkg_check_modules(KLOTTERIN_X11 REQUIRED IMPORTED_TARGET x11 xext xfixes xrandr xi)

file(GLOB KLOTTERIN_X11_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/x11/*.cpp)
add_executable(klotterin ${KLOTTERIN_X11_SOURCES})
target_link_libraries(klotterin PRIVATE klotterin_linux PkgConfig::KLOTTERIN_X11)
klotterin_target_options(klotterin)
# The toolkit's headers are not ours to keep warning-free.
target_compile_options(klotterin PRIVATE -Wno-pedantic)
