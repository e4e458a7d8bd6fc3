# klotterin: the X11 shell around the core, and what `cmake --install` puts where a Linux
# desktop finds it.

pkg_check_modules(KLOTTERIN_X11 REQUIRED IMPORTED_TARGET x11 xext xfixes xrandr xi)

file(GLOB KLOTTERIN_X11_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/x11/*.cpp)
add_executable(klotterin ${KLOTTERIN_X11_SOURCES})
target_link_libraries(klotterin PRIVATE klotterin_linux PkgConfig::KLOTTERIN_X11)
klotterin_target_options(klotterin)
# The toolkit's headers are not ours to keep warning-free.
target_compile_options(klotterin PRIVATE -Wno-pedantic)

# The freedesktop icon sizes, scaled from the program's own 256-pixel icon.
find_program(KLOTTERIN_CONVERT convert)
include(GNUInstallDirs)
install(TARGETS klotterin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/klotterin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(KLOTTERIN_CONVERT)
    set(_icons "")
    foreach(size 16 22 24 32 48 64 128 256)
        set(png ${CMAKE_BINARY_DIR}/icons/${size}/klotterin.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
            COMMAND ${KLOTTERIN_CONVERT} "${CMAKE_CURRENT_SOURCE_DIR}/resources/klotterin_256.ico[0]"
                    -resize ${size}x${size} PNG32:${png}
            DEPENDS resources/klotterin_256.ico
            VERBATIM)
        list(APPEND _icons ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(klotterin_icons ALL DEPENDS ${_icons})
endif()
