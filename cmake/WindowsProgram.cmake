# Klotterin.exe: the Windows shell around the core, with its icons, sounds and manifest.
# A single static file that runs on a bare Windows (32 or 64 bit), no DLLs beside it.

enable_language(RC)

# The version resource takes the project's version from this header.
set(KLOTTERIN_VERSION_HEADER ${CMAKE_BINARY_DIR}/generated/klotterin_version.h)
configure_file(resources/klotterin_version.h.in ${KLOTTERIN_VERSION_HEADER} @ONLY)

file(GLOB KLOTTERIN_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/*.cpp)
file(GLOB KLOTTERIN_RESOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.ico
     ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.wav)
list(APPEND KLOTTERIN_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resources/resource_ids.h
     ${KLOTTERIN_VERSION_HEADER})

add_executable(Klotterin WIN32 ${KLOTTERIN_WIN32_SOURCES} resources/klotterin.rc)
# MSVC's linker writes a manifest resource of its own and merges a .manifest source into it;
# with the GNU tools the resource compiler embeds the file.
if(MSVC)
    target_sources(Klotterin PRIVATE resources/klotterin.manifest)
else()
    target_sources(Klotterin PRIVATE resources/klotterin_manifest.rc)
    set_source_files_properties(resources/klotterin_manifest.rc PROPERTIES OBJECT_DEPENDS
                                ${CMAKE_CURRENT_SOURCE_DIR}/resources/klotterin.manifest)
endif()
target_include_directories(Klotterin PRIVATE ${CMAKE_BINARY_DIR}/generated)
set_source_files_properties(resources/klotterin.rc PROPERTIES OBJECT_DEPENDS "${KLOTTERIN_RESOURCES}")
set_target_properties(Klotterin PROPERTIES OUTPUT_NAME Klotterin RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# ITaskbarList3 and the full NOTIFYICONDATAW need the Windows 7 headers.
# UNICODE: the names without A or W (IDC_HAND, TEXT) are the wide ones, as every call is.
target_compile_definitions(Klotterin PRIVATE WINVER=0x0601 _WIN32_WINNT=0x0601 NTDDI_VERSION=0x06010000
                                             UNICODE _UNICODE)
target_link_libraries(Klotterin PRIVATE klotterin_core user32 gdi32 shell32 ole32 uuid comdlg32 winmm
                      advapi32 dwmapi comctl32 wtsapi32)
# The wide entry point, wWinMain: MSVC finds it by itself, mingw-w64 is told.
if(MINGW)
    target_link_options(Klotterin PRIVATE -static -static-libgcc -static-libstdc++ -municode)
endif()
klotterin_target_options(Klotterin)
