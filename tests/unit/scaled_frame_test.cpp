#include "klots/palettes.h"
#include "render/device_frame.h"
#include "render/frame_renderer.h"
#include "render/frame_tiles.h"
#include "tests/support/scene.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A small scene drawn at each scale: a row of three, a column of two beside it, a lifted klot
// and a carried one, across the edge of two tiles.
class ScaledFrame : public testing::Test, protected TestScene {
protected:
    ScaledFrame() : TestScene(200, 120) {
        addRow(3, 20, 60, BASIC_RED);
        addColumn(2, 90, 42, BASIC_BLUE);
        single(140, 70, DragState::Lifted);
        single(163, 90, DragState::Carried);
        store.update();
    }

    void single(int32_t x, int32_t y, DragState state) {
        Klot* k = addRow(1, x, y, BASIC_YELLOW).front();
        k->dragState = state;
    }

    // Both tiles at the scale, drawn whole and shown.
    void drawAt(DeviceScale left, DeviceScale right) {
        tiles.resize(200, 120, {{0, 0, 150, 120}, {150, 0, 200, 120}}, {left, right});
        FrameRenderer fresh;
        fresh.render(tiles, store, physics);
        for (size_t i = 0; i < tiles.tiles.size(); ++i) {
            tiles.devices[i].show(tiles.tiles[i], tiles.tiles[i].area());
        }
    }

    // The device pixel's word at a point of the whole frame's device pixels.
    uint32_t deviceWord(int32_t x, int32_t y) const {
        for (size_t i = 0; i < tiles.tiles.size(); ++i) {
            const DeviceFrame& device = tiles.devices[i];
            if (device.rect().contains({x, y})) {
                const FrameBuffer& shown = device.frame(tiles.tiles[i]);
                uint32_t word = 0;
                std::memcpy(&word,
                            shown.bits +
                                static_cast<ptrdiff_t>(y - device.rect().top) * shown.stride +
                                4 * (x - device.rect().left),
                            4);
                return word;
            }
        }
        ADD_FAILURE() << "no tile shows " << x << ", " << y;
        return 0;
    }

    uint64_t deviceHash() const {
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < tiles.tiles.size(); ++i) {
            const FrameBuffer& shown = tiles.devices[i].frame(tiles.tiles[i]);
            for (ptrdiff_t b = 0; b < static_cast<ptrdiff_t>(shown.stride) * shown.height; ++b) {
                hash = (hash ^ shown.bits[b]) * 1099511628211ull;
            }
        }
        return hash;
    }

    FrameTiles tiles;
};

struct Golden {
    int32_t percent;
    uint64_t hash;
};

class ScaledFrameGolden : public ScaledFrame, public testing::WithParamInterface<Golden> {};

// Each klot's face that no neighbour's sides cover (right of it or below) is one colour to
// its drawn edge on every device pixel inside it (no pixel blended with its neighbours, the
// tile edge included), and the picture is the one recorded for the scale; 100 % is the
// unscaled renderer's own frame.
TEST_P(ScaledFrameGolden, SharpFacesAndTheRecordedPicture) {
    const DeviceScale scale{GetParam().percent};
    drawAt(scale, scale);
    for (const auto& klot : store.klots) {
        if (klot->right != nullptr || klot->below != nullptr) {
            continue;
        }
        const PixelPoint at = klot->drawPos;
        // The face inside its top and left shading lines and its right and bottom outline.
        const ScreenRect face =
            scale.deviceOf(ScreenRect{at.x + 1, at.y + 1, at.x + GRID_X, at.y + GRID_Y});
        const uint32_t colour = deviceWord(face.left, face.top);
        EXPECT_EQ(colour >> 24, klot->dragState == DragState::Carried ? 127u : 255u);
        for (int32_t y = face.top; y < face.bottom; ++y) {
            for (int32_t x = face.left; x < face.right; ++x) {
                ASSERT_EQ(deviceWord(x, y), colour)
                    << "klot at " << at.x << ", " << at.y << ": device pixel " << x << ", " << y;
            }
        }
        // The outline on its right and below, in the device pixels that show it.
        EXPECT_NE(deviceWord(face.right, face.top), colour);
        EXPECT_NE(deviceWord(face.left, face.bottom), colour);
    }
    EXPECT_EQ(deviceHash(), GetParam().hash) << std::hex << deviceHash();
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledFrameGolden,
                         testing::Values(Golden{100, 0x71b053f12cb4e5f2},
                                         Golden{125, 0x888779b80e456b97},
                                         Golden{150, 0x162715863bb754a4},
                                         Golden{175, 0xb0ed303c96fae52c},
                                         Golden{200, 0x92a0b199909643db}),
                         [](const auto& info) { return std::to_string(info.param.percent); });

// At 200 % a klot is 30 x 36 device pixels from its face's corner, its outline two device
// pixels wide, and the device pixel beyond is transparent.
TEST_F(ScaledFrame, ADoubledKlotIsThirtyByThirtySixDevicePixels) {
    drawAt({200}, {200});
    const Klot& last = *store.klots[2];
    const PixelPoint at = last.drawPos;
    const uint32_t face = deviceWord(2 * at.x + 2, 2 * at.y + 2);
    for (int32_t d = 2 * at.x + 2; d < 2 * at.x + 2 * GRID_X; ++d) {
        ASSERT_EQ(deviceWord(d, 2 * at.y + 10), face) << d;
    }
    for (const int32_t outline : {2 * (at.x + GRID_X), 2 * (at.x + GRID_X) + 1}) {
        EXPECT_EQ(deviceWord(outline, 2 * at.y + 10), 0xFF000000u) << outline;
    }
    EXPECT_EQ(deviceWord(2 * (at.x + GRID_X) + 2, 2 * at.y + 10), 0u);
    for (const int32_t outline : {2 * (at.y + GRID_Y), 2 * (at.y + GRID_Y) + 1}) {
        EXPECT_EQ(deviceWord(2 * at.x + 10, outline), 0xFF000000u) << outline;
    }
    EXPECT_EQ(deviceWord(2 * at.x + 10, 2 * (at.y + GRID_Y) + 2), 0u);
}

// A klot across the edge of a monitor at 100 % and one at 200 %: each shows its part at its
// own scale, the part at 200 % at twice the size, from the edge on.
TEST_F(ScaledFrame, AKlotAcrossTwoScalesOnBothAtEach) {
    drawAt({100}, {200});
    const OverlayWindow& left = tiles.tiles[0];
    const auto logicalWord = [&](int32_t x, int32_t y) {
        uint32_t word = 0;
        std::memcpy(&word, left.frame.bits + static_cast<ptrdiff_t>(y) * left.frame.stride + 4 * x,
                    4);
        return word;
    };
    // The lifted klot's face runs from 140 to 155: its face colour on both sides.
    const uint32_t face = logicalWord(145, 80);
    ASSERT_NE(face, 0u);
    EXPECT_EQ(deviceWord(149, 80), face);
    EXPECT_EQ(tiles.devices[1].rect(), (ScreenRect{300, 0, 400, 240}));
    for (int32_t d = 300; d < 2 * 155; ++d) {
        EXPECT_EQ(deviceWord(d, 160), face) << d;
        EXPECT_EQ(deviceWord(d, 161), face) << d;
    }
    EXPECT_EQ(deviceWord(2 * 155, 160), 0xFF000000u);
}

}  // namespace
