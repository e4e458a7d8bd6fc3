# Windows test programs run under Wine, in a prefix of this build tree's own that the build
# creates once, so that CTest neither waits on Wine's first-start set-up nor prompts.
# 64-bit programs need Debian's wine64, which the wine command leaves aside when wine32 is
# installed too.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_program(KLOTTERIN_WINE wine64 PATHS /usr/lib/wine REQUIRED)
else()
    find_program(KLOTTERIN_WINE wine REQUIRED)
endif()
find_program(KLOTTERIN_WINESERVER wineserver REQUIRED)
find_program(KLOTTERIN_TIMEOUT timeout REQUIRED)

set(KLOTTERIN_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
# No Mono or Gecko: their installers would ask.
set(KLOTTERIN_WINE_ENV WINEPREFIX=${KLOTTERIN_WINEPREFIX} WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${KLOTTERIN_WINE_ENV} ${KLOTTERIN_WINE})
endif()

set(_stamp "${KLOTTERIN_WINEPREFIX}/klotterin-prefix.stamp")
add_custom_command(
    OUTPUT "${_stamp}"
    COMMAND ${CMAKE_COMMAND} -E env ${KLOTTERIN_WINE_ENV}
            ${KLOTTERIN_TIMEOUT} -k 10 300 ${KLOTTERIN_WINE} wineboot.exe -i
    # The registry is on disk only once the server has gone.
    COMMAND ${CMAKE_COMMAND} -E env ${KLOTTERIN_WINE_ENV}
            ${KLOTTERIN_TIMEOUT} -k 10 120 ${KLOTTERIN_WINESERVER} -w
    COMMAND ${CMAKE_COMMAND} -E touch "${_stamp}"
    COMMENT "Creating the Wine prefix ${KLOTTERIN_WINEPREFIX}"
    VERBATIM)
add_custom_target(klotterin_wineprefix ALL DEPENDS "${_stamp}")
