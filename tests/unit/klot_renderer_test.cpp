/*
 * Draws klots into an overlay and compares pixels, alpha and depth values with fixed numbers. The
 * fixture starts each test on a 1920 x 1080 scene; a test sets up klots, takes a depth key from
 * the overlay and the row's links, and hands klot and key to the renderer. The key has to be taken
 * after the frame size, links and drawn positions are set. A depth of 0 marks an untouched pixel,
 * which separates it from one painted transparent.
 */
#include "render/klot_renderer.h"
#include "klots/klot_store.h"
#include "render/overlay_window.h"
#include "tests/support/scene.h"
#include "tests/unit/frame_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t RED_BRICK = 0x1B28C4;  // red 196, green 40, blue 27
// (1080 - 500 + 1) * 1920 - 100 = 1115420, so it holds only on a 1920 x 1080 overlay. One row up
// outweighs a move across the whole width.
constexpr uint32_t KEY_AT_100_500 = 1115420;
constexpr Bgra BLACK{0, 0, 0, 255};
constexpr Bgra FACE{27, 40, 196, 255};
// 0.4 of the face with fractions cut off: 196 gives 78.4, so 78. TOP is 1.6 times the face and
// capped: 27 gives 43.2, so 43, and red's 313.6 becomes 255.
constexpr Bgra SIDE{10, 16, 78, 255};
constexpr Bgra TOP{43, 64, 255, 255};

class KlotRendering : public ::testing::Test, protected TestScene {
protected:
    void SetUp() override { freshCore(1920, 1080); }

    Klot* single(int32_t x, int32_t y, DragState dragState = DragState::Normal) {
        Klot* k = store.add(Klot::create(x, y, RED_BRICK));
        k->dragState = dragState;
        return k;
    }

    // The overlay's size enters the key, so a key belongs to the frame it was taken for. A walk
    // along left links that repeats no klot cannot be longer than the store's count passed here.
    uint32_t keyOf(const Klot& k) const { return depthKey(k, overlay(), store.klots.size()); }
    // One klot at its own depth value, as a frame draws it.
    void draw(const Klot& k) { renderer.draw(overlay(), k, keyOf(k)); }

    // Appends the depth values, four bytes each, to the colour bytes, so one vector comparison
    // catches a difference in either buffer.
    std::vector<uint8_t> frameAndDepth() const {
        std::vector<uint8_t> bytes = frameBytes(overlay());
        const auto* depth = reinterpret_cast<const uint8_t*>(overlay().depth.data());
        bytes.insert(bytes.end(), depth, depth + overlay().depth.size() * 4);
        return bytes;
    }

    // Hides the member of the same name in TestScene; a render of the whole scene has to be called
    // as TestScene::renderer.
    KlotRenderer renderer;
};

struct PixelCase {
    int32_t x, y;
    Bgra expected;
    const char* what;
};

TEST_F(KlotRendering, NormalKlotIsShadedOutlinedAndStudded) {
    Klot* k = single(100, 500);
    EXPECT_EQ(keyOf(*k), KEY_AT_100_500);
    draw(*k);
    const PixelCase cases[] = {
        {105, 510, FACE, "front face"},
        {100, 505, SIDE, "front face's left column, bevelled"},
        {111, 497, TOP, "top face"},
        {100, 500, TOP, "front face's top-left corner"},
        {112, 497, BLACK, "upper-right diagonal"},
        {115, 500, BLACK, "right edge"},
        {100, 518, BLACK, "lower-left corner"},
        {94, 494, BLACK, "far corner"},
        {104, 496, FACE, "middle of the stud wall"},
        {101, 490, Bgra{0, 0, 0, 0}, "transparent pixel above the cap"},
        {100, 491, Bgra{0, 0, 0, 127}, "half-covered black above the cap"},
    };
    for (const PixelCase& c : cases) {
        EXPECT_EQ(pixelAt(overlay(), c.x, c.y), c.expected)
            << c.what << " (" << c.x << ", " << c.y << ")";
    }
    EXPECT_EQ(depthAt(overlay(), 101, 490), KEY_AT_100_500)
        << "the transparent pixel is still drawn";

    // Every pixel drawn carries the klot's depth value, and none lies outside the brick:
    // columns x - 6 to x + 15, rows y - 10 (the stud's top) to y + 18.
    int32_t minX = 1920, maxX = -1, minY = 1080, maxY = -1;
    // The limits start inside out, so a frame with nothing drawn leaves minX at 1920 and maxX at
    // -1 and fails below.
    for (int32_t y = 400; y < 600; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            if (depthAt(overlay(), x, y) == 0) {
                continue;
            }
            EXPECT_EQ(depthAt(overlay(), x, y), KEY_AT_100_500);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    EXPECT_EQ(minX, 94);
    EXPECT_EQ(maxX, 115);
    EXPECT_EQ(minY, 490);
    EXPECT_EQ(maxY, 518);
}

TEST_F(KlotRendering, LiftedKlotIsBrighter) {
    draw(*single(100, 500, DragState::Lifted));
    // Lifting multiplies by 1.5 before fractions are cut: 27 gives 40.5, so 40. The side is 0.6 of
    // the face, 27 * 0.6 = 16.2, so 16; starting from the already cut SIDE value would give 10 *
    // 1.5 = 15.
    EXPECT_EQ(pixelAt(overlay(), 105, 510), (Bgra{40, 60, 255, 255})) << "face";
    EXPECT_EQ(pixelAt(overlay(), 100, 505), (Bgra{16, 24, 117, 255})) << "side";
    EXPECT_EQ(pixelAt(overlay(), 111, 497), (Bgra{64, 96, 255, 255})) << "top";
    EXPECT_EQ(pixelAt(overlay(), 100, 491), (Bgra{0, 0, 0, 127})) << "a lifted klot keeps its stud";
}

TEST_F(KlotRendering, CarriedKlotIsHalfTransparentWithoutStud) {
    draw(*single(100, 500, DragState::Carried));
    EXPECT_EQ(pixelAt(overlay(), 105, 510), (Bgra{13, 20, 98, 127}));
    // Colours are stored multiplied by their alpha, and the cap comes before the halving: red is
    // 255 * 0.5 = 127.5, so 127, where 313.6 * 0.5 would give 156.
    EXPECT_EQ(pixelAt(overlay(), 104, 496), (Bgra{21, 32, 127, 127}))
        << "top face where the stud was";
    // Covers the outline as well: black lines must be as see-through as the faces, and parts that
    // overlap must not add up to a higher alpha.
    for (int32_t y = 400; y < 600; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            if (depthAt(overlay(), x, y) != 0) {
                EXPECT_EQ(pixelAt(overlay(), x, y).a, 127) << x << "," << y;
            }
        }
    }
    // The top face begins at row 494, so only a stud could draw in these rows.
    for (int32_t y = 490; y < 494; ++y) {
        for (int32_t x = 99; x <= 109; ++x) {
            EXPECT_EQ(depthAt(overlay(), x, y), 0u) << "stud pixel " << x << "," << y;
        }
    }
}

TEST_F(KlotRendering, NeighboursRemoveStudAndRightOutline) {
    // The lower klot of a column has a klot above it; the left klot of a row has a right
    // neighbour. Each is drawn alone.
    const std::vector<Klot*> column = addColumn(2, 100, 482, RED_BRICK);
    // This klot stands at 482 + 18 = 500, so the pixel positions of the first test apply. Its
    // above link alone removes the stud, as the klot above is not drawn.
    draw(*column[1]);
    EXPECT_EQ(pixelAt(overlay(), 104, 496), TOP) << "no stud on a covered klot";
    EXPECT_EQ(depthAt(overlay(), 101, 490), 0u);
    EXPECT_EQ(pixelAt(overlay(), 115, 500), BLACK) << "no right neighbour: right edge kept";

    freshCore(1920, 1080);
    const std::vector<Klot*> row = addRow(2, 100, 500, RED_BRICK);
    draw(*row[0]);
    // Column x + 15 is still painted, in the shades of the faces instead of black, so no line
    // separates the two klots.
    EXPECT_EQ(pixelAt(overlay(), 115, 500), TOP) << "no right edge";
    EXPECT_EQ(pixelAt(overlay(), 112, 497), TOP) << "no upper-right diagonal";
    EXPECT_EQ(pixelAt(overlay(), 115, 510), FACE);
    EXPECT_EQ(pixelAt(overlay(), 100, 491), (Bgra{0, 0, 0, 127})) << "the stud stays";
}

TEST_F(KlotRendering, DepthKeyTakesTheRowsLeftmostDrawnPosition) {
    const std::vector<Klot*> row = addRow(3, 100, 500, RED_BRICK);
    // The row stands at x 100, 115 and 130. The walk left ends at the first klot, so the whole row
    // shares one depth value.
    EXPECT_EQ(keyOf(*row[2]), KEY_AT_100_500);
    EXPECT_EQ(keyOf(*row[1]), KEY_AT_100_500);
    // A snap preview shows the row elsewhere: drawPos, not pos, counts.
    row[0]->drawPos = {90, 480};
    const uint32_t shown = (1080 - 480 + 1) * 1920 - 90;
    EXPECT_EQ(keyOf(*row[2]), shown);
    draw(*row[2]);
    EXPECT_EQ(depthAt(overlay(), 135, 510), shown);
}

// Klots outside the frame are not clamped. x = -50 adds to the key, 2 * 1920 + 50 = 3890; y = 1081
// makes the row factor 0; y = 1200 gives -119 * 1920 = -228480, which is 4294738816 as uint32_t.
TEST_F(KlotRendering, DepthKeyWrapsAsUnsigned) {
    struct Case {
        int32_t x, y;
        uint32_t key;
    };
    for (const Case c :
         {Case{-50, 1079, 3890u}, Case{0, 1081, 0u},
          Case{0, 1200, static_cast<uint32_t>(-(1200 - 1081) * 1920)}, Case{1919, 1080, 1u}}) {
        EXPECT_EQ(keyOf(*single(c.x, c.y)), c.key) << c.x << "," << c.y;
    }
}

// A save file can link rows into rings; the walk must end and the klot still draws.
TEST_F(KlotRendering, DepthKeyEndsOnACyclicLeftChain) {
    Klot* a = single(100, 500);
    Klot* b = single(85, 500);
    Klot* c = single(300, 300);
    a->left = b;
    b->right = a;
    b->left = a;
    a->right = b;
    c->left = c;
    c->right = c;
    const uint32_t keyOfB = (1080u - 500u + 1u) * 1920u - 85u;
    // The ring has no leftmost klot, so the key of either member is accepted; what counts is that
    // the walk stops at one of them.
    for (const Klot* k : {a, b}) {
        const uint32_t key = keyOf(*k);
        EXPECT_TRUE(key == KEY_AT_100_500 || key == keyOfB) << key;
    }
    EXPECT_EQ(keyOf(*c), (1080u - 300u + 1u) * 1920u - 300u);
    TestScene::renderer.render(frame, store, physics);
    EXPECT_NE(depthAt(overlay(), 305, 310), 0u);
}

// The brick reaches 6 columns left of its face, 10 rows above it (the stud) and 18 below;
// klots beyond the frame by less than that are clipped pixel by pixel, and klots further out
// write nothing, whatever their coordinates.
TEST_F(KlotRendering, KlotsAtTheFrameEdgesAreClippedPixelByPixel) {
    struct Case {
        int32_t x, y;
        bool draws;
    };
    constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    // The cases stand in pairs around each limit: x = -15 still reaches column 0 and x = -16 does
    // not; y = 1089 puts the stud's top on row 1079. At the top, y = -17 reaches row 1, while y =
    // -18 would reach row 0 alone and must draw nothing. For the extreme values a sum such as MAX
    // - 3 + 15 does not fit in int32_t, so rejecting them cannot rest on plain addition.
    const Case cases[] = {
        {-15, 500, true},   {-16, 500, false}, {1925, 500, true}, {1926, 500, false},
        {100, -17, true},   {100, -18, false}, {100, 1089, true}, {100, 1090, false},
        {5000, 500, false}, {MAX, MAX, false}, {MIN, MIN, false}, {MAX - 3, 500, false},
    };
    for (const Case c : cases) {
        freshCore(1920, 1080);
        draw(*single(c.x, c.y));
        EXPECT_EQ(!depthAllZero(overlay()), c.draws) << c.x << "," << c.y;
    }

    // Partly off the left edge: column 0 is drawn, nothing wraps to the previous row's end.
    freshCore(1920, 1080);
    draw(*single(-10, 3));
    EXPECT_EQ(pixelAt(overlay(), 0, 10), FACE) << "column 0 of the front face";
    // Row 0 stays empty even though the upper-right diagonal, 12 right and 3 up from the corner,
    // would cross it at (2, 0).
    for (int32_t x = 0; x < 1920; ++x) {
        EXPECT_EQ(depthAt(overlay(), x, 0), 0u) << "row 0 at " << x;
    }
    // The brick begins at column -16; written unclipped, columns -16 to -1 would land at 1904 to
    // 1919 one row higher.
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 1880; x < 1920; ++x) {
            EXPECT_EQ(depthAt(overlay(), x, y), 0u) << x << "," << y;
        }
    }

    // Partly off the right and bottom edges.
    freshCore(1920, 1080);
    // The brick extends to column 1925; unclipped, columns 1920 to 1925 would land at 0 to 5 of
    // the next row.
    draw(*single(1910, 1070));
    EXPECT_EQ(pixelAt(overlay(), 1915, 1075), FACE);
    EXPECT_EQ(pixelAt(overlay(), 1919, 1079), FACE);
    for (int32_t y = 1060; y < 1080; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            EXPECT_EQ(depthAt(overlay(), x, y), 0u) << x << "," << y;
        }
    }
}

// KlotRenderer::draw paints from cached sprites; the result must be what the steps give when
// each is carried out by its primitive: over every look, at the frame's edges, and over pixels
// already drawn nearer, farther and at the same depth value.
TEST_F(KlotRendering, DrawMatchesTheStepsThroughThePrimitives) {
    struct Place {
        int32_t x, y;
    };
    // On a 64 x 48 frame these give whole bricks, bricks cut by an edge or a corner, and one
    // outside: (-20, 15) ends at column -5.
    const Place places[] = {{20, 20}, {-3, 20}, {-13, 3}, {55, 40}, {-20, 15},
                            {5, -10}, {60, 30}, {-1, 47}, {30, 12}, {-7, 25}};
    const uint32_t colours[] = {RED_BRICK, 0xF2F3F2, 0xFF0D69AB, 0x000000, 0xFFFFFF};
    int checked = 0;
    // 7 is no drag state: the two paths must agree on it too.
    for (const DragState state :
         {DragState::Normal, DragState::Lifted, DragState::Carried, static_cast<DragState>(7)}) {
        for (const bool right : {false, true}) {
            for (const bool above : {false, true}) {
                for (const uint32_t colour : colours) {
                    for (const Place p : places) {
                        // One dummy serves as both neighbours, since only the presence of a link
                        // is varied. Neither klot is in the store, so keyOf passes a count of 0.
                        Klot k;
                        Klot neighbour;
                        k.drawPos = {p.x, p.y};
                        k.color = colour;
                        k.dragState = state;
                        k.right = right ? &neighbour : nullptr;
                        k.above = above ? &neighbour : nullptr;
                        std::vector<uint8_t> drawn[2];
                        for (int pass = 0; pass < 2; ++pass) {
                            freshOverlay(overlay(), 64, 48);
                            // Taken after freshOverlay because the new size enters it: (20, 20)
                            // gives 29 * 64 - 20 = 1836.
                            const uint32_t key = keyOf(k);
                            // Three strips side by side hold depths one above, equal to and one
                            // below the klot's key. The equal one is half transparent, so blending
                            // with it has to match too.
                            overlay().fillRect(p.x - 4, p.y - 9, p.x + 3, p.y + 2, 0x00FF00,
                                               key + 1, 1.0f);
                            overlay().fillRect(p.x + 4, p.y - 9, p.x + 9, p.y + 30, 0xFF0000, key,
                                               0.5f);
                            overlay().fillRect(p.x + 10, p.y - 9, p.x + 20, p.y + 30, 0x0000FF,
                                               key - 1, 1.0f);
                            if (pass == 0) {
                                renderer.draw(overlay(), k, key);
                            } else {
                                drawKlotWithPrimitives(overlay(), k, key);
                            }
                            drawn[pass] = frameAndDepth();
                        }
                        ASSERT_EQ(drawn[0], drawn[1])
                            << "state " << static_cast<int32_t>(state) << ", right " << right
                            << ", above " << above << ", colour " << std::hex << colour << std::dec
                            << " at " << p.x << "," << p.y;
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 4 * 2 * 2 * 5 * 10);
}

}  // namespace
