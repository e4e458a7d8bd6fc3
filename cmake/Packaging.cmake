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
        set(kind "PNG image data, ${size} x ${size}")
        list(APPEND _lands "usr/share/icons/hicolor/${size}x${size}/apps/klotterin.png=${kind}")
    endforeach()
else()
    return()
endif()

include(CPack)

if(NOT KLOTTERIN_TESTS)
    return()
endif()

# Makes the package from this build tree, unpacks it into a scratch root and checks what lands.
add_test(NAME release_package COMMAND ${_check_package} ${_lands})
# cpack builds the tree's preinstall step: one cpack at a time in a tree.
set_tests_properties(release_package PROPERTIES LABELS package TIMEOUT 300 RESOURCE_LOCK cpack)
if(WIN32)
    return()
endif()

# The Debian package, made once for the checks of what Debian's tools say of it, of the
# versions it names and of its install with apt.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE _architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(_packages ${CMAKE_BINARY_DIR}/tests/package)
set(_deb ${_packages}/klotterin_${PROJECT_VERSION}_${_architecture}.deb)
add_test(NAME debian_package
         COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -B ${_packages})
set_tests_properties(debian_package PROPERTIES FIXTURES_SETUP klotterin_deb RESOURCE_LOCK cpack)
foreach(tool lintian appstreamcli desktop-file-validate man)
    find_program(KLOTTERIN_${tool} ${tool} REQUIRED)
endforeach()
add_test(NAME debian_package_checks
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/check_debian.sh ${_deb})
add_test(NAME debian_package_versions
         COMMAND ${KLOTTERIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/package/versions_agree.py
                 ${PROJECT_VERSION} ${_deb} $<TARGET_FILE:klotterin>)
add_test(NAME debian_package_apt
         COMMAND ${KLOTTERIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/package/apt_install.py ${_deb}
                 ${CMAKE_BINARY_DIR}/tests/e2e/artifacts)
add_test(NAME debian_package_manual
         COMMAND ${KLOTTERIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/package/manual_covers_help.py ${_deb}
                 $<TARGET_FILE:klotterin>)
set_tests_properties(debian_package_apt PROPERTIES SKIP_RETURN_CODE 77)
set(_debian_checks debian_package_checks debian_package_versions debian_package_manual
    debian_package_apt)
set_tests_properties(${_debian_checks} PROPERTIES FIXTURES_REQUIRED klotterin_deb)
set_tests_properties(debian_package ${_debian_checks} PROPERTIES LABELS package TIMEOUT 300)

# The Windows builds' installers under Wine, with the end-to-end tests' probe and prefix.
set(KLOTTERIN_WINDOWS_X64_EXE "${CMAKE_SOURCE_DIR}/build/windows-x64/Klotterin.exe" CACHE FILEPATH
    "The 64-bit Klotterin.exe, whose build tree's installer the tests run")
set(_installer_cases ${CMAKE_SOURCE_DIR}/tests/package/installer_cases.py)
execute_process(COMMAND ${KLOTTERIN_PYTHON} ${_installer_cases} --list
                OUTPUT_VARIABLE _installer_case_names OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_installer_cases})
string(REPLACE "\n" ";" _installer_case_names "${_installer_case_names}")
set(_bits win32 win64)
set(_exes ${KLOTTERIN_WINDOWS_EXE} ${KLOTTERIN_WINDOWS_X64_EXE})
foreach(bits exe IN ZIP_LISTS _bits _exes)
    get_filename_component(build ${exe} DIRECTORY)
    set(installers ${_packages}/installers-${bits})
    add_test(NAME ${bits}_installers
             COMMAND ${KLOTTERIN_PYTHON} ${_installer_cases} make --cpack ${CMAKE_CPACK_COMMAND}
                     --config ${build}/CPackConfig.cmake --version ${PROJECT_VERSION} --bits ${bits}
                     --out ${installers})
    set_tests_properties(${bits}_installers PROPERTIES FIXTURES_SETUP klotterin_${bits}_installers
                         LABELS "package;e2e" TIMEOUT 300)
    foreach(case IN LISTS _installer_case_names)
        add_test(NAME installer_${bits}_${case}
                 COMMAND ${KLOTTERIN_PYTHON} ${_installer_cases} --installers ${installers}
                         --version ${PROJECT_VERSION} --bits ${bits}
                         --probe ${CMAKE_BINARY_DIR}/tests/e2e/probe.exe
                         --template ${CMAKE_BINARY_DIR}/tests/e2e/wine-template
                         --artifacts ${CMAKE_BINARY_DIR}/tests/e2e/artifacts ${case})
        set_tests_properties(installer_${bits}_${case} PROPERTIES LABELS "package;e2e" TIMEOUT 300
                             FIXTURES_REQUIRED "klotterin_${bits}_installers;klotterin_wine")
    endforeach()
endforeach()
