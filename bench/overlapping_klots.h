#pragma once

#include <cstdint>
#include <string>

// The screen the dense-scene benchmarks play on.
constexpr int32_t BENCH_WIDTH = 1920;
constexpr int32_t BENCH_HEIGHT = 1080;
constexpr int32_t BENCH_TASKBAR = 40;

// A save file of klots at random over that screen (always the same ones), or with `piled` all
// on one spot, each alone and red, with gravity on or off.
std::string overlappingKlots(int64_t count, bool piled, bool gravity);
