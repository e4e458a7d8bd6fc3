# Klotterin.exe: the Windows shell around the core, with its icons, sounds and manifest.
# A single static file that runs on a bare 32-bit Windows, no DLLs beside it.

enable_language(RC)

# The version resource takes the project's version from this header.
set(KLOTTERIN_VERSION_HEADER ${CMAKE_BINARY_DIR}/generated/klotterin_version.h)
configure_file(resources/klotterin_version.h.in ${KLOTTERIN_VERSION_HEADER} @ONLY)

file(GLOB KLOTTERIN_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/*.cpp)
file(GLOB KLOTTERIN_RESOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.ico
     ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.wav)
list(APPEND KLOTTERIN_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resources/klotterin.manifest
     ${CMAKE_CURRENT_SOURCE_DIR}/resources/resource_ids.h ${KLOTTERIN_VERSION_HEADER})

add_executable(Klotterin WIN32 ${KLOTTERIN_WIN32_SOURCES} resources/klotterin.rc)
target_include_directories(Klotterin PRIVATE ${CMAKE_BINARY_DIR}/generated)
set_source_files_properties(resources/klotterin.rc PROPERTIES OBJECT_DEPENDS "${KLOTTERIN_RESOURCES}")
set_target_properties(Klotterin PROPERTIES OUTPUT_NAME Klotterin RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# GetPhysicalCursorPos, ITaskbarList3 and the full NOTIFYICONDATAA need the Windows 7 headers.
target_compile_definitions(Klotterin PRIVATE WINVER=0x0601 _WIN32_WINNT=0x0601 NTDDI_VERSION=0x06010000)
target_link_libraries(Klotterin PRIVATE klotterin_core user32 gdi32 shell32 ole32 uuid comdlg32 winmm
                      advapi32)
target_link_options(Klotterin PRIVATE -static -static-libgcc -static-libstdc++)
klotterin_target_options(Klotterin)
