# Debian's source package of a library, unpacked once into build/_deps: what the builds take
# from a source package (Box2D for the Windows build, the wlr protocols for the Wayland shell)
# comes from Debian's archive through apt, never from a copy in the repository.

# Shared by every build tree below build/, so a fresh build directory does not fetch again.
set(KLOTTERIN_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/_deps" CACHE PATH
    "Where third-party sources fetched for the builds are kept")

# Sets out_var to the unpacked folder <folder> of the source package; stops with a message
# naming what was got when the fetch fails or gives another version.
function(klotterin_debian_source package folder probe out_var)
    set(_source "${KLOTTERIN_DEPS_DIR}/${folder}")
    set(${out_var} "${_source}" PARENT_SCOPE)
    if(EXISTS "${_source}/${probe}")
        return()
    endif()
    file(MAKE_DIRECTORY "${KLOTTERIN_DEPS_DIR}")
    # Two build trees configuring at once must not unpack into the same folder.
    file(LOCK "${KLOTTERIN_DEPS_DIR}/${package}.lock" GUARD FUNCTION TIMEOUT 600)
    if(EXISTS "${_source}/${probe}")
        return()
    endif()
    set(_download "${KLOTTERIN_DEPS_DIR}/${package}-download")
    file(REMOVE_RECURSE "${_download}" "${_source}")
    file(MAKE_DIRECTORY "${_download}")
    message(STATUS "Fetching Debian's ${package} source package")
    execute_process(COMMAND apt-get source -q --only-source ${package}
                    WORKING_DIRECTORY "${_download}"
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output
                    TIMEOUT 300)
    if(NOT _result EQUAL 0 OR NOT EXISTS "${_download}/${folder}/${probe}")
        file(GLOB _got LIST_DIRECTORIES true RELATIVE "${_download}" "${_download}/*")
        message(FATAL_ERROR "apt-get source ${package} failed (${_result}); ${folder} needed, "
                            "got: ${_got}. Run scripts/setup.sh, which adds the deb-src "
                            "entry.\n${_output}")
    endif()
    # Moved into place only once complete, so an interrupted fetch is retried.
    file(RENAME "${_download}/${folder}" "${_source}")
    file(REMOVE_RECURSE "${_download}")
endfunction()
