/*
 * Draws into an OverlayWindow and reads back the colour bytes and depth values to pin down how its
 * primitives rasterise. The first test fixes what a single plotted pixel stores. The parameterised
 * Clip suite then runs points, runs, rectangles, lines and circles over the borders of a tiny
 * frame and compares the result with a text picture. The remaining tests cover circle symmetry,
 * the order in which depth values win, and windows that have no frame. Depth doubles as the record
 * of what was written, so a test that looks for marks or stray writes has to draw with a depth
 * other than 0.
 */
#include "render/overlay_window.h"
#include "tests/unit/frame_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Colours hold red in the lowest byte and blue in bits 16-23, while a stored pixel lists blue
// first: RED at full intensity reads back as {0, 0, 255, 255}.
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t GREEN = 0x00FF00;
constexpr uint32_t BLUE = 0xFF0000;
// The two ends of the coordinate range. Differences and sums made from them do not fit in int32_t,
// so they show whether a primitive clips before it does arithmetic or loops.
constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
constexpr int32_t MAX = std::numeric_limits<int32_t>::max();

class Raster : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no depth left by one test can block the
    // writes of another. Tests that need another size prepare the overlay again themselves.
    void SetUp() override { freshOverlay(overlay, 1920, 1080); }

    OverlayWindow overlay;
};

TEST_F(Raster, PixelRuleWritesPremultipliedBytes) {
    struct Case {
        uint32_t colour;
        float intensity;
        Bgra expected;
    };
    // A channel is the colour byte times the intensity with the fraction dropped, and alpha is 255
    // times the intensity. For 0x1B28C4 at 0.5, blue 27 gives 13, green 40 gives 20, red 196 gives
    // 98 and alpha 127. The scaled value is what gets limited: 128 * 2.0 = 256 becomes 255. NaN
    // ends up as 0.
    const Case cases[] = {
        {0x0000FF, 0.5f, {0, 0, 127, 127}},
        {0xF2F3F2, 1.0f, {242, 243, 242, 255}},
        {0x1B28C4, 0.0f, {0, 0, 0, 0}},
        // Bits 24-31 are not part of the colour.
        {0xFF1B28C4, 1.0f, {27, 40, 196, 255}},
        {0x1B28C4, 0.5f, {13, 20, 98, 127}},
        // Outside 0..1 the bytes are held to 0..255 instead of wrapping.
        {0x000080, 2.0f, {0, 0, 255, 255}},
        {0x1B28C4, -1.0f, {0, 0, 0, 0}},
        {0x1B28C4, std::nanf(""), {0, 0, 0, 0}},
    };
    int32_t x = 10;
    for (const Case& c : cases) {
        overlay.plot(x, 7, c.colour, 9, c.intensity);
        EXPECT_EQ(pixelAt(overlay, x, 7), c.expected)
            << std::hex << c.colour << " at " << c.intensity;
        // This holds for the cases of intensity 0 and below too: a pixel whose bytes are all 0
        // still takes the depth value, so it can hide later writes that have a smaller one.
        EXPECT_EQ(depthAt(overlay, x, 7), 9u) << "a written pixel stores its depth value";
        x += 3;
    }
}

// One drawing and the picture it must leave, one string per row from the top and one character per
// column, with # where a pixel was written.
struct ClipCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    std::function<void(OverlayWindow&)> draw;
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument lookup and prints the name when a case fails. Without
// it the parameter would be shown as raw bytes.
void PrintTo(const ClipCase& c, std::ostream* out) {
    *out << c.name;
}

class Clip : public ::testing::TestWithParam<ClipCase> {
protected:
    // Small enough that a test can spell out the whole frame, so a stray pixel anywhere in it
    // fails the comparison.
    void SetUp() override { freshOverlay(overlay, 8, 6); }

    OverlayWindow overlay;
};

// On an 8 x 6 frame, every primitive writes exactly the pixels inside it: never row 0,
// column 0 and the last row and column included, and nothing that would wrap to a
// neighbouring row.
TEST_P(Clip, WritesOnlyThePixelsInsideTheFrame) {
    GetParam().draw(overlay);
    EXPECT_EQ(depthPicture(overlay, 0, 0, 8, 6), GetParam().expected);
}

const std::vector<std::string> NOTHING = {"........", "........", "........",
                                          "........", "........", "........"};

INSTANTIATE_TEST_SUITE_P(
    Primitives, Clip,
    ::testing::Values(
        ClipCase{"PlotCorners",
                 [](OverlayWindow& overlay) {
                     overlay.plot(0, 0, RED, 1, 1.0f);
                     overlay.plot(0, 1, RED, 1, 1.0f);
                     overlay.plot(7, 5, RED, 1, 1.0f);
                     overlay.plot(8, 5, RED, 1, 1.0f);
                     overlay.plot(7, 6, RED, 1, 1.0f);
                     // x has to be checked on its own: with rows stored one after another, (-1, 3)
                     // would be index 3 * 8 - 1 = 23, the last pixel of row 2.
                     overlay.plot(-1, 3, RED, 1, 1.0f);
                     overlay.plot(MAX, MAX, RED, 1, 1.0f);
                     overlay.plot(MIN, MIN, RED, 1, 1.0f);
                 },
                 {"........", "#.......", "........", "........", "........", ".......#"}},
        ClipCase{"HLines",
                 [](OverlayWindow& overlay) {
                     overlay.drawHLine(-3, 10, 0, RED, 1, 1.0f);
                     overlay.drawHLine(-3, 10, 1, RED, 1, 1.0f);
                     // Both ends of a run are included and must come in ascending order: 5 to 3
                     // draws nothing, while 7 to 7 below draws one pixel.
                     overlay.drawHLine(5, 3, 2, RED, 1, 1.0f);
                     overlay.drawHLine(MIN, MAX, 3, RED, 1, 1.0f);
                     overlay.drawHLine(7, 7, 5, RED, 1, 1.0f);
                     overlay.drawHLine(-3, 10, 6, RED, 1, 1.0f);
                     overlay.drawHLine(-3, 10, -1, RED, 1, 1.0f);
                     overlay.drawHLine(8, 12, 4, RED, 1, 1.0f);
                     overlay.drawHLine(-5, -1, 4, RED, 1, 1.0f);
                 },
                 {"........", "########", "........", "########", "........", ".......#"}},
        ClipCase{"VLines",
                 [](OverlayWindow& overlay) {
                     // The first two arguments are the rows and the third is the column, so this
                     // one fills column 0 from row 1 down to row 5.
                     overlay.drawVLine(-4, 10, 0, RED, 1, 1.0f);
                     overlay.drawVLine(MIN, MAX, 2, RED, 1, 1.0f);
                     overlay.drawVLine(4, 2, 4, RED, 1, 1.0f);
                     overlay.drawVLine(5, 5, 7, RED, 1, 1.0f);
                     overlay.drawVLine(-4, 10, 8, RED, 1, 1.0f);
                     overlay.drawVLine(-4, 10, -1, RED, 1, 1.0f);
                     // Of rows -4 to 0 only row 0 lies in the frame, and that row is never
                     // written, so column 5 stays empty.
                     overlay.drawVLine(-4, 0, 5, RED, 1, 1.0f);
                 },
                 {"........", "#.#.....", "#.#.....", "#.#.....", "#.#.....", "#.#....#"}},
        ClipCase{"RectsPartlyOff",
                 [](OverlayWindow& overlay) {
                     // The arguments are left, top, right and bottom, all included: columns 6 to 9
                     // and rows 4 to 9 leave the 2 x 2 corner at columns 6-7, rows 4-5. The last
                     // two rectangles are reversed in x and in y and draw nothing.
                     overlay.fillRect(6, 4, 9, 9, RED, 1, 1.0f);
                     overlay.fillRect(-3, -3, 1, 2, RED, 1, 1.0f);
                     overlay.fillRect(3, 2, 2, 4, RED, 1, 1.0f);
                     overlay.fillRect(2, 4, 3, 2, RED, 1, 1.0f);
                 },
                 {"........", "##......", "##......", "........", "......##", "......##"}},
        ClipCase{"RectCoveringAll",
                 [](OverlayWindow& overlay) { overlay.fillRect(MIN, MIN, MAX, MAX, RED, 1, 1.0f); },
                 {"........", "########", "########", "########", "########", "########"}},
        ClipCase{"LineExamples",
                 [](OverlayWindow& overlay) {
                     // The longer axis takes one pixel per step and the other is rounded to the
                     // nearest: y is 1, 1.33, 1.67 and 2, giving rows 1, 1, 2, 2. A line from a
                     // point to itself is one pixel.
                     overlay.drawLine(0, 1, 3, 2, RED, 1, 1.0f);
                     overlay.drawLine(6, 3, 6, 3, RED, 1, 1.0f);
                 },
                 {"........", "##......", "..##....", "......#.", "........", "........"}},
        ClipCase{"SteepLine",
                 [](OverlayWindow& overlay) { overlay.drawLine(1, 1, 2, 5, RED, 1, 1.0f); },
                 {"........", ".#......", ".#......", "..#.....", "..#.....", "..#....."}},
        ClipCase{"LinesThroughTheEdges",
                 [](OverlayWindow& overlay) {
                     overlay.drawLine(5, -2, 5, 2, RED, 1, 1.0f);
                     overlay.drawLine(-3, 4, 10, 4, RED, 1, 1.0f);
                     overlay.drawLine(10, 1, 20, 5, RED, 1, 1.0f);
                     overlay.drawLine(MIN, 3, MIN + 4, 3, RED, 1, 1.0f);
                     // The row difference from MIN to MAX does not fit in int32_t, and the column
                     // lies far to the right of the frame, so nothing may appear.
                     overlay.drawLine(MAX, MIN, MAX, MAX, RED, 1, 1.0f);
                 },
                 {"........", ".....#..", ".....#..", "........", "########", "........"}},
        ClipCase{"CircleRadiusZero",
                 [](OverlayWindow& overlay) { overlay.drawCircle(3, 3, 0, RED, 1, 1.0f); },
                 {"........", "........", "........", "...#....", "........", "........"}},
        ClipCase{"CircleRadiusOne",
                 [](OverlayWindow& overlay) { overlay.drawCircle(3, 3, 1, RED, 1, 1.0f); },
                 {"........", "........", "...#....", "..#.#...", "...#....", "........"}},
        ClipCase{"CircleRadiusTwo",
                 [](OverlayWindow& overlay) { overlay.drawCircle(3, 3, 2, RED, 1, 1.0f); },
                 {"........", "...#....", "..#.#...", ".#...#..", "..#.#...", "...#...."}},
        ClipCase{"CircleNegativeRadius",
                 [](OverlayWindow& overlay) { overlay.drawCircle(3, 3, -2, RED, 1, 1.0f); },
                 {"........", "...#....", "........", ".#...#..", "........", "...#...."}},
        ClipCase{"CirclesClipped",
                 [](OverlayWindow& overlay) {
                     // Of this circle's points, (2, 1), (1, 2) and (0, 3) remain; (1, 0) falls in
                     // the unwritten top row. The next circle touches the frame with (0, 4) alone,
                     // and the one after it ends at column -1.
                     overlay.drawCircle(0, 1, 2, RED, 1, 1.0f);
                     overlay.drawCircle(-2, 4, 2, RED, 1, 1.0f);
                     overlay.drawCircle(-3, 4, 2, RED, 1, 1.0f);
                     // The centre plus the radius exceeds int32_t here, as does the negated radius
                     // in the next call. Neither may wrap around to a pixel inside the frame.
                     overlay.drawCircle(MAX, 3, 5, RED, 1, 1.0f);
                     overlay.drawCircle(3, 3, MIN, RED, 1, 1.0f);
                 },
                 {"........", "..#.....", ".#......", "#.......", "#.......", "........"}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

// From radius 3 on, steps plot all eight symmetric points.
TEST_F(Raster, CircleRadiusThreeTakesEveryOctant) {
    freshOverlay(overlay, 9, 9);
    // The offset (1, 3) mirrors into eight different points. At (2, 2) both coordinates are equal,
    // so its eight mirrored points fall on the four corners of the ring.
    overlay.drawCircle(4, 4, 3, RED, 1, 1.0f);
    const std::vector<std::string> expected = {
        ".........", "...###...", "..#...#..", ".#.....#.", ".#.....#.",
        ".#.....#.", "..#...#..", "...###...", ".........",
    };
    EXPECT_EQ(depthPicture(overlay, 0, 0, 9, 9), expected);
}

TEST_F(Raster, DepthDecidesWhichWriteStays) {
    overlay.plot(3, 3, RED, 5, 1.0f);
    overlay.plot(3, 3, GREEN, 5, 1.0f);
    EXPECT_EQ(pixelAt(overlay, 3, 3), (Bgra{0, 255, 0, 255}))
        << "at equal depth the later write wins";
    overlay.plot(3, 3, BLUE, 4, 1.0f);
    EXPECT_EQ(pixelAt(overlay, 3, 3), (Bgra{0, 255, 0, 255}))
        << "a smaller depth value changes nothing";
    EXPECT_EQ(depthAt(overlay, 3, 3), 5u);

    // Unsigned: a value with the top bit set is nearer than any small one.
    overlay.plot(5, 5, RED, 0x80000000u, 1.0f);
    // Compared as signed numbers, 0x80000000 would be negative and this 1 would replace it.
    overlay.plot(5, 5, GREEN, 1, 1.0f);
    EXPECT_EQ(pixelAt(overlay, 5, 5), (Bgra{0, 0, 255, 255}));
    overlay.plot(5, 5, BLUE, 0xFFFFD8F0u, 1.0f);
    EXPECT_EQ(pixelAt(overlay, 5, 5), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(depthAt(overlay, 5, 5), 0xFFFFD8F0u);
}

// Runs clip once but must still test the depth of every pixel they cross.
TEST_F(Raster, RunsTestDepthPixelByPixel) {
    overlay.plot(12, 20, RED, 7, 1.0f);
    overlay.plot(20, 14, RED, 7, 1.0f);
    overlay.plot(30, 31, RED, 7, 1.0f);
    // The three shapes cross the red pixels of depth 7 with smaller depths, so each must leave a
    // hole there and still draw its other pixels.
    overlay.drawHLine(10, 14, 20, GREEN, 0, 1.0f);
    overlay.drawVLine(12, 16, 20, GREEN, 3, 1.0f);
    overlay.fillRect(28, 29, 32, 33, GREEN, 6, 1.0f);
    overlay.drawLine(28, 31, 32, 31, GREEN, 2, 1.0f);
    for (const auto& [x, y] : {std::pair{12, 20}, {20, 14}, {30, 31}}) {
        EXPECT_EQ(pixelAt(overlay, x, y), (Bgra{0, 0, 255, 255})) << x << "," << y;
        EXPECT_EQ(depthAt(overlay, x, y), 7u);
    }
    EXPECT_EQ(pixelAt(overlay, 11, 20), (Bgra{0, 255, 0, 255})) << "depth 0 draws where nothing is";
    EXPECT_EQ(pixelAt(overlay, 13, 20), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(overlay, 20, 15), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(overlay, 29, 31), (Bgra{0, 255, 0, 255}))
        << "the line's 2 loses to the rect's 6";
    // Line and rectangle are both green, so the colour cannot tell which one stayed; the depth
    // can.
    EXPECT_EQ(depthAt(overlay, 29, 31), 6u);
    EXPECT_EQ(depthAt(overlay, 31, 33), 6u);
}

TEST_F(Raster, DepthZeroDrawsOnlyWhereNothingWasDrawn) {
    overlay.fillRect(100, 100, 104, 104, RED, 1115420, 1.0f);
    // Runs through the rectangle and out on both sides: columns 100 to 104 keep the red, while 95
    // to 99 and 105 to 110 turn green.
    overlay.drawLine(95, 102, 110, 102, GREEN, 0, 1.0f);
    EXPECT_EQ(pixelAt(overlay, 102, 102), (Bgra{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(overlay, 99, 102), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(overlay, 105, 102), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(depthAt(overlay, 105, 102), 0u);
    // Pixels drawn at depth 0 still count as empty for the next depth-0 write.
    overlay.plot(105, 102, BLUE, 0, 1.0f);
    EXPECT_EQ(pixelAt(overlay, 105, 102), (Bgra{255, 0, 0, 255}));
}

TEST_F(Raster, EmptyFrameBufferIsNeverTouched) {
    // Works on whatever window the fixture holds when it is called, so the same calls serve both
    // setups below. Depth 9 makes a stray write show up in the depth buffer.
    const auto drawEverything = [this] {
        overlay.plot(5, 5, RED, 9, 1.0f);
        overlay.drawHLine(0, 100, 5, RED, 9, 1.0f);
        overlay.drawVLine(0, 100, 5, RED, 9, 1.0f);
        overlay.fillRect(0, 0, 100, 100, RED, 9, 1.0f);
        overlay.drawLine(0, 1, 100, 50, RED, 9, 1.0f);
        overlay.drawCircle(20, 20, 10, RED, 9, 1.0f);
        overlay.plotCirclePoints(20, 20, 3, 5, RED, 9, 1.0f);
    };
    // The depth buffer exists, but the frame is 0 x 0: every pixel clips against the frame.
    overlay = OverlayWindow{};
    overlay.resize(1920, 1080);
    overlay.frame = FrameBuffer{};
    drawEverything();
    EXPECT_TRUE(depthAllZero(overlay));

    // Nothing measured at all: no depth buffer either.
    overlay = OverlayWindow{};
    drawEverything();
    EXPECT_TRUE(overlay.depth.empty());
}

}  // namespace
