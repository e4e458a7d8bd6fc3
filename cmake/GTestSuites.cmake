# Read by CTest (through TEST_INCLUDE_FILES): adds one test per suite of a GoogleTest
# program, listing the suites by running it once; the list is kept until the program changes.
if(NOT EXISTS "${KLOTTERIN_GTEST_EXE}")
    # Fails visibly rather than running no test.
    add_test("${KLOTTERIN_GTEST_TARGET}_NOT_BUILT" "${KLOTTERIN_GTEST_EXE}")
    return()
endif()

if(NOT EXISTS "${KLOTTERIN_GTEST_CACHE}" OR "${KLOTTERIN_GTEST_EXE}" IS_NEWER_THAN "${KLOTTERIN_GTEST_CACHE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${KLOTTERIN_GTEST_CACHE}")
    execute_process(COMMAND ${KLOTTERIN_GTEST_EMULATOR} "${KLOTTERIN_GTEST_EXE}" --gtest_list_tests
                    WORKING_DIRECTORY "${KLOTTERIN_GTEST_WORKDIR}"
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors
                    TIMEOUT 180)
    if(NOT _result EQUAL 0)
        # Not cached: the whole program as one test shows why it fails.
        message(WARNING "${KLOTTERIN_GTEST_EXE} --gtest_list_tests failed (${_result}): ${_errors}")
        add_test("${KLOTTERIN_GTEST_TARGET}" ${KLOTTERIN_GTEST_EMULATOR} "${KLOTTERIN_GTEST_EXE}")
        set_tests_properties("${KLOTTERIN_GTEST_TARGET}" PROPERTIES
                             LABELS unit TIMEOUT 1200 WORKING_DIRECTORY "${KLOTTERIN_GTEST_WORKDIR}")
        return()
    endif()

    set(_emulator "")
    foreach(_arg IN LISTS KLOTTERIN_GTEST_EMULATOR)
        string(APPEND _emulator " [==[${_arg}]==]")
    endforeach()
    # Windows text-mode output ends lines with CR LF.
    string(REPLACE "\r" "" _listing "${_listing}")
    string(REPLACE "\n" ";" _lines "${_listing}")
    set(_tests "")
    foreach(_line IN LISTS _lines)
        # Suite lines start in the first column and end in "." (a "# TypeParam" note may follow).
        if(_line MATCHES "^([^ #][^ ]*)\\.( |$)")
            set(_suite "${CMAKE_MATCH_1}")
            string(APPEND _tests
                "add_test([==[${_suite}.*]==]${_emulator} [==[${KLOTTERIN_GTEST_EXE}]==]"
                " [==[--gtest_filter=${_suite}.*]==])\n"
                "set_tests_properties([==[${_suite}.*]==] PROPERTIES LABELS unit TIMEOUT 600"
                " WORKING_DIRECTORY [==[${KLOTTERIN_GTEST_WORKDIR}]==])\n")
        endif()
    endforeach()
    file(WRITE "${KLOTTERIN_GTEST_CACHE}" "${_tests}")
endif()
include("${KLOTTERIN_GTEST_CACHE}")
