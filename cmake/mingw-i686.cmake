# Cross build of the 32-bit Windows program with Debian's mingw-w64 g++.
set(KLOTTERIN_MINGW_PROCESSOR i686)
set(KLOTTERIN_MINGW_CLANG OFF)
include(${CMAKE_CURRENT_LIST_DIR}/MingwCross.cmake)
