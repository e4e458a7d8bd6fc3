# GoogleTest as GTest::gtest, GTest::gtest_main, GTest::gmock, GTest::gmock_main, and
# klotterin_add_gtest(target) to register a test program with CTest.
#
# Linux: Debian's libraries, one CTest test per test case.
# Windows: Debian's sources (/usr/src/googletest) compiled with the cross compiler; the
# program runs under Wine, one CTest test per suite, since each Wine start costs seconds.

include(GoogleTest)

if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest REQUIRED)

    # Plain names for parameterised cases: a printed value can hold an address, which
    # changes from run to run.
    function(klotterin_add_gtest target)
        gtest_discover_tests(${target} NO_PRETTY_TYPES NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                             PROPERTIES LABELS unit)
    endfunction()
    return()
endif()

set(KLOTTERIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "Debian's GoogleTest sources")
if(NOT EXISTS "${KLOTTERIN_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "${KLOTTERIN_GOOGLETEST_SOURCE} is missing: run scripts/setup.sh "
                        "(Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${KLOTTERIN_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/_deps/googletest-build"
                 EXCLUDE_FROM_ALL SYSTEM)

set(_klotterin_gtest_suites_script "${CMAKE_CURRENT_LIST_DIR}/GTestSuites.cmake")

function(klotterin_add_gtest target)
    get_property(_emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
    if(TARGET klotterin_wineprefix)
        add_dependencies(${target} klotterin_wineprefix)
    endif()
    set(_base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
    # Read when CTest starts: lists the suites (under Wine) and adds one test per suite.
    file(GENERATE OUTPUT "${_base}_include.cmake" CONTENT
"set(KLOTTERIN_GTEST_EXE [==[$<TARGET_FILE:${target}>]==])
set(KLOTTERIN_GTEST_TARGET [==[${target}]==])
set(KLOTTERIN_GTEST_EMULATOR [==[${_emulator}]==])
set(KLOTTERIN_GTEST_CACHE [==[${_base}_tests.cmake]==])
set(KLOTTERIN_GTEST_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${_klotterin_gtest_suites_script}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_base}_include.cmake")
endfunction()
