# Release packages, made by `cmake --build --preset <preset> --target package`: on Windows builds
# Klotterin-<version>-win32.zip or -win64.zip (the program, README, LICENSE) and the per-user
# installer Klotterin-<version>-win32-setup.exe or -win64-setup.exe; on Linux a Debian package
# of the native program, once the build has one (the klotterin target), with what
# `cmake --install` puts where a desktop and its software centre find it.
# Only the component "program" is packed: the bundled Box2D and GoogleTest install their own.

set(CPACK_PACKAGE_VENDOR "the Klotterin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop toy: toy bricks on your screen, in a Box2D world")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};program;/")
set(CPACK_STRIP_FILES ON)
# Each generator's file name from the version it is given, so a test can make an earlier one.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/package_file_names.cmake)
set(_check_package bash ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh ${CMAKE_CPACK_COMMAND}
    ${CMAKE_BINARY_DIR}/CPackConfig.cmake)

if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_KLOTTERIN_BITS win64)
        set(_machine "PE32+ executable (GUI) x86-64")
    else()
        set(CPACK_KLOTTERIN_BITS win32)
        set(_machine "PE32 executable (GUI) Intel 80386")
    endif()
    install(TARGETS Klotterin RUNTIME DESTINATION . COMPONENT program)
    install(FILES README.md LICENSE DESTINATION . COMPONENT program)
    # The installer is made by packaging/NSIS.template.in, found on this path.
    find_program(KLOTTERIN_MAKENSIS makensis REQUIRED)
    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/packaging)
    set(CPACK_KLOTTERIN_ICON ${CMAKE_SOURCE_DIR}/resources/klotterin_32.ico)
    set(_root ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_KLOTTERIN_BITS})
    set(_lands "${_root}/Klotterin.exe=${_machine}" "${_root}/README.md=text" "${_root}/LICENSE=text")
elseif(TARGET klotterin)
    include(GNUInstallDirs)
    set(KLOTTERIN_APP_ID org.klotterin.klotterin)
    # Where the software centre's screenshots and the project's page are; set for a release.
    set(KLOTTERIN_HOMEPAGE "https://klotterin.org/" CACHE STRING "The project's web page")
    set(KLOTTERIN_MAINTAINER "the Klotterin developers <developers@klotterin.org>" CACHE STRING
        "Who answers for the Debian package")
    set(_doc ${CMAKE_INSTALL_DATADIR}/doc/klotterin)
    set(_generated ${CMAKE_BINARY_DIR}/generated)

    install(TARGETS klotterin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
    install(FILES resources/${KLOTTERIN_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
    configure_file(packaging/${KLOTTERIN_APP_ID}.metainfo.xml.in
                   ${_generated}/${KLOTTERIN_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${_generated}/${KLOTTERIN_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)

    # Compressed as Debian's policy asks, at configure time, so that `cmake --install` of a
    # build of the program alone finds them.
    configure_file(packaging/klotterin.1.in ${_generated}/klotterin.1 @ONLY)
    configure_file(packaging/changelog.in ${_generated}/changelog @ONLY)
    foreach(file klotterin.1 changelog)
        execute_process(COMMAND gzip -9nc ${_generated}/${file} OUTPUT_FILE ${_generated}/${file}.gz
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    install(FILES ${_generated}/klotterin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT program)
    # The license in Debian's machine-readable copyright format, from LICENSE's own text.
    file(READ LICENSE _license)
    string(REGEX REPLACE "^.*\n(Permission is)" "\\1" _license "${_license}")
    string(STRIP "${_license}" _license)
    string(REPLACE "\n\n" "\n.\n" _license "${_license}")
    string(REPLACE "\n" "\n " KLOTTERIN_LICENSE_TEXT " ${_license}")
    configure_file(packaging/copyright.in ${_generated}/copyright @ONLY)
    install(FILES README.md ${_generated}/copyright ${_generated}/changelog.gz DESTINATION ${_doc}
            COMPONENT program)

    # The freedesktop icon sizes, scaled from the program's own 256-pixel icon; the name is
    # the one the tray and the desktop entry look the icon up by.
    find_program(KLOTTERIN_CONVERT convert REQUIRED)
    set(_icon_sizes 16 22 24 32 48 64 128 256)
    set(_icons "")
    foreach(size IN LISTS _icon_sizes)
        set(png ${CMAKE_BINARY_DIR}/icons/${size}/klotterin.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
            COMMAND ${KLOTTERIN_CONVERT} "${CMAKE_SOURCE_DIR}/resources/klotterin_256.ico[0]"
                    -resize ${size}x${size} -strip PNG32:${png}
            DEPENDS resources/klotterin_256.ico
            VERBATIM)
        list(APPEND _icons ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                COMPONENT program)
    endforeach()
    add_custom_target(klotterin_icons ALL DEPENDS ${_icons})

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME klotterin)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KLOTTERIN_MAINTAINER}")
    # Debian's games section would put the program in /usr/games and its page in section 6;
    # it stays klotterin(1) in /usr/bin, as on every other install, an X11 program.
    set(CPACK_DEBIAN_PACKAGE_SECTION x11)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KLOTTERIN_HOMEPAGE}")
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Klotterin lays a transparent, always-on-top window over every monitor and
fills it with small toy bricks that rest on the panel, fall when gravity is
on, stack, and join into rigid assemblies. Drag them with the mouse; the
scene is kept from one start to the next.")
    # The dependencies from the shared libraries the program links, by their symbols.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(_lands "usr/bin/klotterin=ELF" "usr/share/applications/${KLOTTERIN_APP_ID}.desktop=text"
        "usr/share/metainfo/${KLOTTERIN_APP_ID}.metainfo.xml=XML"
        "usr/share/man/man1/klotterin.1.gz=gzip" "usr/share/doc/klotterin/README.md=text"
        "usr/share/doc/klotterin/copyright=text" "usr/share/doc/klotterin/changelog.gz=gzip")
    foreach(size IN LISTS _icon_sizes)
        list(APPEND _lands
             "usr/share/icons/hicolor/${size}x${size}/apps/klotterin.png=PNG image data, ${size} x ${size}")
    endforeach()
else()
    return()
endif()

include(CPack)

if(KLOTTERIN_TESTS)
    # Makes the package from this build tree, unpacks it into a scratch root and checks what lands.
    add_test(NAME release_package COMMAND ${_check_package} ${_lands})
    set_tests_properties(release_package PROPERTIES LABELS package TIMEOUT 300)
endif()
