# klotterin: the Linux program, whose main chooses between the X11 and the Wayland shells (each
# adds its own sources; the install rules are in cmake/Packaging.cmake).

file(GLOB KLOTTERIN_PROGRAM_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/linux_program/*.cpp)
add_executable(klotterin ${KLOTTERIN_PROGRAM_SOURCES})
target_link_libraries(klotterin PRIVATE klotterin_linux)
klotterin_target_options(klotterin)
# The toolkit's headers are not ours to keep warning-free.
target_compile_options(klotterin PRIVATE -Wno-pedantic)
