# klotterin_headless: the core on the headless seam, writing frames as PNG images.
find_package(PNG REQUIRED)
add_executable(klotterin_headless ${CMAKE_CURRENT_SOURCE_DIR}/tools/headless_driver.cpp)
target_link_libraries(klotterin_headless PRIVATE klotterin_headless_platform PNG::PNG)
klotterin_target_options(klotterin_headless)
