/*
 * Turns the map's runs into rectangles in one pass: a row's runs are gathered, then closeRow
 * either stretches the rectangles of the band above or starts a new band.
 */
#include "render/hit_bands.h"

#include <cstddef>
#include <cstdint>
#include <utility>

std::vector<ScreenRect> hitBandsOf(const HitMap& map, const ScreenRect& area) {
    std::vector<ScreenRect> bands;
    std::vector<std::pair<int32_t, int32_t>> runs;
    std::vector<std::pair<int32_t, int32_t>> bandRuns;
    size_t bandStart = 0;
    int32_t row = area.top;
    const auto closeRow = [&](int32_t y) {
        // Runs [5, 9) in rows 3 and 4 give {5, 3, 9, 5}. A blank row empties bandRuns, so equal
        // runs below it start afresh.
        if (!runs.empty() && runs == bandRuns) {
            for (size_t i = bandStart; i < bands.size(); ++i) {
                bands[i].bottom = y + 1;
            }
        } else {
            bandRuns = runs;
            bandStart = bands.size();
            for (const auto& [x0, x1] : runs) {
                bands.push_back({x0, y, x1, y + 1});
            }
        }
        runs.clear();
    };
    map.forEachRun(area, [&](int32_t y, int32_t x0, int32_t x1) {
        // Blank rows bring no call, so they are closed here too.
        for (; row < y; ++row) {
            closeRow(row);
        }
        runs.emplace_back(x0, x1);
    });
    for (; row < area.bottom; ++row) {
        closeRow(row);
    }
    return bands;
}
