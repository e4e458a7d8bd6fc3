# klotterin_linux: the parts every Linux desktop shell shares (the toolkit's boxes and dialogs,
# the tray icon, notifications, sounds, the autostart entry), with the icons and sounds built in.

find_package(PkgConfig REQUIRED)
pkg_check_modules(KLOTTERIN_LINUX REQUIRED IMPORTED_TARGET gtk+-3.0 ayatana-appindicator3-0.1
                  alsa)
set(_resource_ids LARGE_ICON_ID=105 ATTACH_SOUND_1=107 DETACH_SOUND_1=108 ATTACH_SOUND_2=109
    ATTACH_SOUND_3=110 ATTACH_SOUND_4=111 DETACH_SOUND_2=112 DETACH_SOUND_3=113 DETACH_SOUND_4=114)
set(_resource_files klotterin_256.ico click_attach_1.wav click_detach_1.wav click_attach_2.wav
    click_attach_3.wav click_attach_4.wav click_detach_2.wav click_detach_3.wav
    click_detach_4.wav)
set(_pairs "")
set(_inputs "")
foreach(id file IN ZIP_LISTS _resource_ids _resource_files)
    string(REGEX REPLACE "^.*=" "" number "${id}")
    list(APPEND _pairs "${number}=${CMAKE_CURRENT_SOURCE_DIR}/resources/${file}")
    list(APPEND _inputs "${CMAKE_CURRENT_SOURCE_DIR}/resources/${file}")
endforeach()
string(REPLACE ";" "|" _pairs "${_pairs}")
set(_embedded ${CMAKE_BINARY_DIR}/generated/x11_embedded_resources.cpp)
add_custom_command(
    OUTPUT ${_embedded}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${_embedded} "-DRESOURCES=${_pairs}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${_inputs} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding the icon and the click sounds"
    VERBATIM)

file(GLOB KLOTTERIN_LINUX_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/linux/*.cpp)
add_library(klotterin_linux STATIC ${KLOTTERIN_LINUX_SOURCES} ${_embedded})
target_link_libraries(klotterin_linux PUBLIC klotterin_core PkgConfig::KLOTTERIN_LINUX)
klotterin_target_options(klotterin_linux)
# The toolkit's headers are not ours to keep warning-free.
target_compile_options(klotterin_linux PRIVATE -Wno-pedantic)
# --version prints the project's version.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/platform/linux/launch.cpp PROPERTIES
                            COMPILE_DEFINITIONS "KLOTTERIN_VERSION=\"${PROJECT_VERSION}\"")
