/*
 * Checks how hitBandsOf turns the covered pixels of a HitMap into rectangles: neighbouring rows
 * with the same runs merge into one band, which gives one rectangle per run. Each case paints
 * alpha into a fresh window, hands it to a map through update and compares the bands, whose order
 * counts too.
 */
#include "render/hit_bands.h"
#include "render/overlay_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BandsCase {
    const char* name;
    // Opaque rectangles drawn into a 200 x 100 frame.
    std::vector<ScreenRect> drawn;
    ScreenRect area;
    // Top to bottom, then left to right. In the staircase the runs change at rows 30 and 38, so
    // the left rectangle comes out in two pieces, 20 to 30 and 30 to 38.
    std::vector<ScreenRect> bands;
};

TEST(HitBands, RowsWithTheSameRunsBecomeOneBand) {
    const BandsCase cases[] = {
        {"nothing drawn", {}, {0, 0, 200, 100}, {}},
        {"one rectangle", {{10, 20, 40, 38}}, {0, 0, 200, 100}, {{10, 20, 40, 38}}},
        {"two side by side share the band",
         {{10, 20, 40, 38}, {60, 20, 90, 38}},
         {0, 0, 200, 100},
         {{10, 20, 40, 38}, {60, 20, 90, 38}}},
        {"a staircase: a new band where the runs change",
         {{10, 20, 40, 38}, {60, 30, 90, 50}},
         {0, 0, 200, 100},
         {{10, 20, 40, 30}, {10, 30, 40, 38}, {60, 30, 90, 38}, {60, 38, 90, 50}}},
        {"cut to the area", {{10, 20, 40, 38}}, {20, 25, 30, 100}, {{20, 25, 30, 38}}},
        {"bands touching the frame's edges",
         {{0, 0, 200, 5}, {195, 95, 200, 100}},
         {0, 0, 200, 100},
         {{0, 0, 200, 5}, {195, 95, 200, 100}}},
    };
    for (const BandsCase& c : cases) {
        OverlayWindow window;
        window.resize(200, 100);
        for (const ScreenRect& r : c.drawn) {
            for (int32_t y = r.top; y < r.bottom; ++y) {
                for (int32_t x = r.left; x < r.right; ++x) {
                    // A pixel takes 4 bytes with alpha last; setting alpha alone is enough for the
                    // map to count it as covered.
                    window.frame.bits[static_cast<ptrdiff_t>(y) * window.frame.stride + 4 * x + 3] =
                        255;
                }
            }
        }
        HitMap map;
        map.resize({{0, 0, 200, 100}});
        map.update(window, {0, 0, 200, 100});
        const std::vector<ScreenRect> bands = hitBandsOf(map, c.area);
        // Ends the test on a different count, since the loop below could otherwise index past the
        // end of c.bands.
        ASSERT_EQ(bands.size(), c.bands.size()) << c.name;
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i], c.bands[i]) << c.name << " " << i;
        }
    }
}

}  // namespace
