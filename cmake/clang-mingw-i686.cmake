# Cross build of the 32-bit Windows program with Debian's clang on mingw-w64's libraries.
set(KLOTTERIN_MINGW_PROCESSOR i686)
set(KLOTTERIN_MINGW_CLANG ON)
include(${CMAKE_CURRENT_LIST_DIR}/MingwCross.cmake)
