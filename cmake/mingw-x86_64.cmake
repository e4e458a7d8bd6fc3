# Cross build of the 64-bit Windows program with Debian's mingw-w64 g++.
set(KLOTTERIN_MINGW_PROCESSOR x86_64)
set(KLOTTERIN_MINGW_CLANG OFF)
include(${CMAKE_CURRENT_LIST_DIR}/MingwCross.cmake)
