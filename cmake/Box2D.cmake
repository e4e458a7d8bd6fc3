# Box2D 2.4.1 as the target box2d::box2d: an installed package wherever there is one (Debian's
# libbox2d-dev, vcpkg, MSYS2, a local install; 3.x has another interface and is not taken).
# Only a cross build without one compiles Debian's source package here, as a static library.
find_package(box2d 2.4 CONFIG)
if(box2d_FOUND)
    return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "Box2D 2.4 not found. Debian: apt-get install libbox2d-dev; Visual "
                        "Studio: vcpkg (vcpkg.json pins 2.4.1); otherwise install Box2D 2.4.1 "
                        "and pass -DCMAKE_PREFIX_PATH=<its prefix>. See README.")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
klotterin_debian_source(box2d box2d-2.4.1 src/CMakeLists.txt _box2d_source)

set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_DOCS OFF CACHE BOOL "" FORCE)
# SYSTEM: its headers are not held to our warning flags.
add_subdirectory("${_box2d_source}" "${CMAKE_BINARY_DIR}/_deps/box2d-build" EXCLUDE_FROM_ALL SYSTEM)
add_library(box2d::box2d ALIAS box2d)
