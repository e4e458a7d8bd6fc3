#include "render/device_scale.h"

#include "app/desktop.h"
#include "render/device_frame.h"
#include "render/frame_tiles.h"
#include "tests/unit/frame_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The device pixels and the logical ones map onto each other without a gap or an overlap,
// left of the origin too: each device pixel shows one logical pixel, deviceOf is where the
// run that shows a logical pixel begins, and a run is as long as the scale says within one.
TEST(DeviceScale, DevicePixelsShowEveryLogicalPixelInOrder) {
    for (const int32_t percent : {100, 125, 150, 175, 200, 250, 300}) {
        const DeviceScale scale{percent};
        for (int32_t logical = -40; logical < 40; ++logical) {
            const int32_t first = scale.deviceOf(logical);
            const int32_t next = scale.deviceOf(logical + 1);
            ASSERT_GE(next - first, percent / 100) << percent << " " << logical;
            ASSERT_LE(next - first, (percent + 99) / 100) << percent << " " << logical;
            for (int32_t d = first; d < next; ++d) {
                ASSERT_EQ(scale.logicalOf(d), logical) << percent << " " << d;
            }
        }
    }
}

struct MappingCase {
    int32_t percent;
    int32_t logical;
    int32_t device;
};

class DeviceScaleMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(DeviceScaleMapping, WhereALogicalPixelBegins) {
    EXPECT_EQ(DeviceScale{GetParam().percent}.deviceOf(GetParam().logical), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceScaleMapping,
                         testing::Values(MappingCase{100, 37, 37}, MappingCase{200, 15, 30},
                                         MappingCase{200, -7, -14}, MappingCase{150, 2, 3},
                                         MappingCase{150, 1, 1}, MappingCase{125, 4, 5},
                                         MappingCase{125, 1536, 1920}, MappingCase{175, 4, 7}));

TEST(DeviceScale, RectanglesBothWays) {
    const DeviceScale twice{200};
    EXPECT_EQ(twice.deviceOf(ScreenRect{10, 20, 25, 38}), (ScreenRect{20, 40, 50, 76}));
    EXPECT_EQ(twice.logicalOf(ScreenRect{21, 40, 50, 77}), (ScreenRect{10, 20, 25, 39}));
    EXPECT_EQ(twice.logicalOf(ScreenRect{5, 5, 5, 9}), ScreenRect{});
    EXPECT_EQ(twice.logicalOf(PixelPoint{-1, 61}), (PixelPoint{-1, 30}));
}

// X11's monitors at 200 %: the floor stays on the panel's edge, the monitor beside keeps its
// place, and each monitor says its scale.
TEST(LogicalDesktop, EveryRectangleByTheScale) {
    const Desktop device{{{{0, 0, 3840, 2160}, {0, 0, 3840, 2100}, true, {}},
                          {{3840, -200, 5760, 880}, {3840, -200, 5760, 880}, false, {}}}};
    const Desktop logical = logicalDesktopOf(device, {200});
    ASSERT_EQ(logical.monitors.size(), 2u);
    EXPECT_EQ(logical.monitors[0].bounds, (ScreenRect{0, 0, 1920, 1080}));
    EXPECT_EQ(logical.monitors[0].workArea, (ScreenRect{0, 0, 1920, 1050}));
    EXPECT_EQ(logical.monitors[1].bounds, (ScreenRect{1920, -100, 2880, 440}));
    EXPECT_EQ(logical.monitors[1].scale, DeviceScale{200});
    EXPECT_EQ(logicalDesktopOf(device, {}), device);
}

// A mirrored pair is drawn at the sharper one's scale; monitors side by side at their own.
TEST(TileScales, EachTileAtItsMonitorsLargest) {
    const Monitor primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, {100}};
    const Monitor beside{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, false, {200}};
    const Monitor mirror{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, false, {150}};
    EXPECT_EQ(tileScalesOf({{primary, beside}}), (std::vector<DeviceScale>{{100}, {200}}));
    EXPECT_EQ(tileScalesOf({{primary, mirror}}), (std::vector<DeviceScale>{{150}}));
    EXPECT_EQ(tileScalesOf({}), (std::vector<DeviceScale>{{100}}));
}

// Each device pixel is a copy of the logical pixel under its centre: a face drawn in one
// colour stays one colour, its edges land on deviceOf, and only the area asked for changes.
TEST(DeviceFrame, CopiesTheLogicalPixelUnderEachDevicePixel) {
    FrameTiles frame;
    frame.resize(40, 30, {{0, 0, 20, 30}, {20, 0, 40, 30}}, {{100}, {150}});
    OverlayWindow& tile = frame.tiles[1];
    tile.fillRect(23, 5, 26, 9, 0x0000FF, 1, 1.0f);
    DeviceFrame& device = frame.devices[1];
    EXPECT_EQ(device.rect(), (ScreenRect{30, 0, 60, 45}));
    EXPECT_EQ(device.show(tile, {22, 4, 28, 10}), (ScreenRect{3, 6, 12, 15}));
    const FrameBuffer& shown = device.frame(tile);
    const auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = shown.bits + static_cast<ptrdiff_t>(y) * shown.stride + 4 * x;
        return Bgra{p[0], p[1], p[2], p[3]};
    };
    const Bgra red{0, 0, 255, 255};
    for (int32_t y = 0; y < 45; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            const bool inside =
                x >= DeviceScale{150}.deviceOf(23) - 30 && x < DeviceScale{150}.deviceOf(27) - 30 &&
                y >= DeviceScale{150}.deviceOf(5) && y < DeviceScale{150}.deviceOf(10);
            ASSERT_EQ(at(x, y), inside ? red : Bgra{}) << x << " " << y;
        }
    }
    // Unscaled, the tile's own pixels are shown, the area in its own pixels.
    EXPECT_EQ(frame.devices[0].frame(frame.tiles[0]).bits, frame.tiles[0].frame.bits);
    EXPECT_EQ(frame.devices[0].show(frame.tiles[0], {2, 3, 7, 9}), (ScreenRect{2, 3, 7, 9}));
}

}  // namespace
