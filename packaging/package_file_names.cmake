# Read by cpack for each generator: the Windows packages' names from the version being made.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "Klotterin-${CPACK_PACKAGE_VERSION}-${CPACK_KLOTTERIN_BITS}-setup")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "Klotterin-${CPACK_PACKAGE_VERSION}-${CPACK_KLOTTERIN_BITS}")
endif()
