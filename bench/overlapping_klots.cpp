/*
 * Builds the text in two runs over the same ids: positions, ended by -1, then four -1 links each.
 */
#include "bench/overlapping_klots.h"

#include "klots/klot.h"

#include <random>

std::string overlappingKlots(int64_t count, bool piled, bool gravity) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> x(0, BENCH_WIDTH - GRID_X);
    std::uniform_int_distribution<int32_t> y(0, BENCH_HEIGHT - BENCH_TASKBAR - GRID_Y);
    std::string text = std::string("~g ") + (gravity ? "1" : "0") + "\r\n~d 0\r\n";
    for (int64_t i = 0; i < count; ++i) {
        // Braces evaluate left to right, so x is drawn before y; as function arguments their order
        // would be left open.
        const int32_t at[2] = {piled ? 900 : x(random), piled ? 500 : y(random)};
        text += std::to_string(i) + " " + std::to_string(at[0]) + " " + std::to_string(at[1]) +
                " 1779908 \r\n";
    }
    text += "-1\r\n";
    for (int64_t i = 0; i < count; ++i) {
        text += std::to_string(i) + " -1 -1 -1 -1\r\n";
    }
    return text;
}
