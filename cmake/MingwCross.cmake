# Cross build of the Windows program with Debian's mingw-w64: by its g++, or by clang with
# mingw-w64's headers, libraries and GNU C++ library. The toolchain files set, before
# including this: KLOTTERIN_MINGW_PROCESSOR (i686 or x86_64) and KLOTTERIN_MINGW_CLANG.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KLOTTERIN_MINGW_PROCESSOR})
set(_triple ${KLOTTERIN_MINGW_PROCESSOR}-w64-mingw32)

# The POSIX thread model: the win32 one has no std::mutex, which GoogleTest needs.
file(GLOB _gcc_dir LIST_DIRECTORIES true /usr/lib/gcc/${_triple}/*-posix)
if(KLOTTERIN_MINGW_CLANG)
    set(CMAKE_C_COMPILER clang)
    set(CMAKE_CXX_COMPILER clang++)
    set(CMAKE_C_COMPILER_TARGET ${_triple})
    set(CMAKE_CXX_COMPILER_TARGET ${_triple})
    # Clang 14 does not read Debian's "12-posix" folder name as a GCC version, so the C++
    # library and winpthreads, which the -posix g++ links by itself, are named here.
    set(_cxx_flags "-nostdinc++")
    foreach(_dir include/c++ include/c++/${_triple} include/c++/backward)
        string(APPEND _cxx_flags " -isystem ${_gcc_dir}/${_dir}")
    endforeach()
    set(CMAKE_CXX_FLAGS_INIT "${_cxx_flags}")
    # The compile flags above reach the link step too, where they are unused.
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -pthread -L${_gcc_dir} -Wno-unused-command-line-argument")
else()
    set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
    set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
endif()
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(KLOTTERIN_MINGW_PROCESSOR STREQUAL "i686")
    # SSE floats instead of x87 extended precision, so single-precision results match x86-64.
    string(APPEND CMAKE_C_FLAGS_INIT " -msse2 -mfpmath=sse")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -msse2 -mfpmath=sse")
endif()
# Static runtime: the .exe runs on a bare Windows with no mingw DLLs beside it.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static")
