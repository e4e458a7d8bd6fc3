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

# Shared by every build tree below build/, so a fresh build directory does not fetch again.
set(KLOTTERIN_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/_deps" CACHE PATH
    "Where third-party sources fetched for the Windows build are kept")
set(_box2d_source "${KLOTTERIN_DEPS_DIR}/box2d-2.4.1")

if(NOT EXISTS "${_box2d_source}/src/CMakeLists.txt")
    file(MAKE_DIRECTORY "${KLOTTERIN_DEPS_DIR}")
    # Two build trees configuring at once must not unpack into the same folder.
    file(LOCK "${KLOTTERIN_DEPS_DIR}/box2d.lock" GUARD FILE TIMEOUT 600)
    if(NOT EXISTS "${_box2d_source}/src/CMakeLists.txt")
        set(_download "${KLOTTERIN_DEPS_DIR}/box2d-download")
        file(REMOVE_RECURSE "${_download}" "${_box2d_source}")
        file(MAKE_DIRECTORY "${_download}")
        message(STATUS "Fetching Debian's box2d source package")
        execute_process(COMMAND apt-get source -q --only-source box2d
                        WORKING_DIRECTORY "${_download}"
                        RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output
                        TIMEOUT 300)
        if(NOT _result EQUAL 0 OR NOT EXISTS "${_download}/box2d-2.4.1/src/CMakeLists.txt")
            file(GLOB _got LIST_DIRECTORIES true RELATIVE "${_download}" "${_download}/*")
            message(FATAL_ERROR "apt-get source box2d failed (${_result}); Box2D 2.4.1 needed, "
                                "got: ${_got}. Run scripts/setup.sh, which adds the deb-src "
                                "entry.\n${_output}")
        endif()
        # Moved into place only once complete, so an interrupted fetch is retried.
        file(RENAME "${_download}/box2d-2.4.1" "${_box2d_source}")
        file(REMOVE_RECURSE "${_download}")
    endif()
    file(LOCK "${KLOTTERIN_DEPS_DIR}/box2d.lock" RELEASE)
endif()

set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_DOCS OFF CACHE BOOL "" FORCE)
# SYSTEM: its headers are not held to our warning flags.
add_subdirectory("${_box2d_source}" "${CMAKE_BINARY_DIR}/_deps/box2d-build" EXCLUDE_FROM_ALL SYSTEM)
add_library(box2d::box2d ALIAS box2d)
