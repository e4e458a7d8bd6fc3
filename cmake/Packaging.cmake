# Release packages, made by `cmake --build --preset <preset> --target package`: on Windows builds
# Klotterin-<version>-win32.zip or -win64.zip (the program, README, LICENSE); on Linux a Debian
# package of the native program, once the build has one (the klotterin target).
# Only the component "program" is packed: the bundled Box2D and GoogleTest install their own.

set(CPACK_PACKAGE_VENDOR "the Klotterin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop toy: toy bricks on your screen, in a Box2D world")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};program;/")
set(CPACK_STRIP_FILES ON)
set(_check_package bash ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh ${CMAKE_CPACK_COMMAND}
    ${CMAKE_BINARY_DIR}/CPackConfig.cmake)

if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(_bits win64)
        set(_machine "PE32+ executable (GUI) x86-64")
    else()
        set(_bits win32)
        set(_machine "PE32 executable (GUI) Intel 80386")
    endif()
    install(TARGETS Klotterin RUNTIME DESTINATION . COMPONENT program)
    install(FILES README.md LICENSE DESTINATION . COMPONENT program)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${_bits})
    set(_root ${CPACK_PACKAGE_FILE_NAME})
    set(_lands "${_root}/Klotterin.exe=${_machine}" "${_root}/README.md=text" "${_root}/LICENSE=text")
elseif(TARGET klotterin)
    install(TARGETS klotterin RUNTIME DESTINATION bin COMPONENT program)
    install(FILES resources/klotterin.desktop DESTINATION share/applications COMPONENT program)
    # The freedesktop icon themes take PNG, not the Windows icon the tool makes.
    find_program(KLOTTERIN_CONVERT convert REQUIRED)
    set(_icon ${CMAKE_BINARY_DIR}/generated/klotterin.png)
    add_custom_command(OUTPUT ${_icon}
                       COMMAND ${KLOTTERIN_CONVERT} ${CMAKE_SOURCE_DIR}/resources/klotterin_256.ico ${_icon}
                       DEPENDS resources/klotterin_256.ico VERBATIM)
    add_custom_target(klotterin_icon ALL DEPENDS ${_icon})
    install(FILES ${_icon} DESTINATION share/icons/hicolor/256x256/apps COMPONENT program)
    install(FILES README.md LICENSE DESTINATION share/doc/klotterin COMPONENT program)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME klotterin)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_VENDOR}")
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(_lands "usr/bin/klotterin=ELF" "usr/share/applications/klotterin.desktop=text"
        "usr/share/icons/hicolor/256x256/apps/klotterin.png=PNG image data, 256 x 256"
        "usr/share/doc/klotterin/README.md=text" "usr/share/doc/klotterin/LICENSE=text")
else()
    return()
endif()

include(CPack)

if(KLOTTERIN_TESTS)
    # Makes the package from this build tree, unpacks it into a scratch root and checks what lands.
    add_test(NAME release_package COMMAND ${_check_package} ${_lands})
    set_tests_properties(release_package PROPERTIES LABELS package TIMEOUT 300)
endif()
