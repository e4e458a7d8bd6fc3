/*
 * Checks the rectangle arithmetic of ScreenRect, whose right and bottom edges are exclusive. A
 * table of rectangle pairs drives the intersection and union checks, each pair run as its own
 * test, while plain tests cover size, emptiness, shifting and point containment. Negative
 * coordinates appear throughout, since a rectangle may lie left of or above the origin.
 */
#include "physics/pixel_point.h"

#include <gtest/gtest.h>

namespace {

struct PairCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    ScreenRect a;
    ScreenRect b;
    // The default rectangle {} where the pair shares no pixel.
    ScreenRect intersection;
    // The smallest rectangle around both, gaps included: apart_across spans x 0 to 30 though
    // neither covers 10 to 19.
    ScreenRect union_;
};

class ScreenRectPair : public testing::TestWithParam<PairCase> {};

// Both ways round: the answer does not depend on which rectangle asks.
TEST_P(ScreenRectPair, IntersectsAndUnites) {
    const PairCase& c = GetParam();
    EXPECT_EQ(c.a.intersect(c.b), c.intersection);
    EXPECT_EQ(c.b.intersect(c.a), c.intersection);
    EXPECT_EQ(c.a.united(c.b), c.union_);
    EXPECT_EQ(c.b.united(c.a), c.union_);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ScreenRectPair,
    testing::Values(
        PairCase{"overlapping", {0, 0, 10, 10}, {5, 6, 20, 30}, {5, 6, 10, 10}, {0, 0, 20, 30}},
        PairCase{"inside", {-5, -5, 50, 50}, {1, 2, 3, 4}, {1, 2, 3, 4}, {-5, -5, 50, 50}},
        // Edges that touch share no pixel: right and bottom are exclusive.
        PairCase{"touching_sides", {0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},
        PairCase{"touching_rows", {0, 0, 10, 10}, {0, 10, 10, 20}, {}, {0, 0, 10, 20}},
        // Apart in one axis only is apart.
        PairCase{"apart_across", {0, 0, 10, 10}, {20, 2, 30, 8}, {}, {0, 0, 30, 10}},
        PairCase{"negative",
                 {-1920, 0, 0, 1080},
                 {-100, 500, 100, 600},
                 {-100, 500, 0, 600},
                 {-1920, 0, 100, 1080}}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST(ScreenRect, SizesAndEmptiness) {
    constexpr ScreenRect r{-10, 5, 30, 25};
    EXPECT_EQ(r.width(), 40);
    EXPECT_EQ(r.height(), 20);
    EXPECT_FALSE(r.empty());
    // Zero width or height is empty, and so are reversed edges: {10, 0, 5, 10} has right 5 left of
    // left 10.
    for (const ScreenRect& none : {ScreenRect{}, ScreenRect{0, 0, 10, 0}, ScreenRect{0, 0, 0, 10},
                                   ScreenRect{10, 0, 5, 10}, ScreenRect{0, 10, 10, 5}}) {
        EXPECT_TRUE(none.empty()) << none.left << "," << none.top << "," << none.right << ","
                                  << none.bottom;
    }
    // Both corners move by the same offset, so the 40 by 20 size stays.
    EXPECT_EQ(r.shifted(10, -5), (ScreenRect{0, 0, 40, 20}));
}

// The first and last pixel of each edge are in, the exclusive edges out.
TEST(ScreenRect, ContainsItsPixelsOnly) {
    constexpr ScreenRect r{-10, 5, 30, 25};
    struct Probe {
        PixelPoint p;
        bool inside;
    };
    for (const Probe& probe : {Probe{{-10, 5}, true}, Probe{{29, 24}, true}, Probe{{0, 10}, true},
                               Probe{{-11, 5}, false}, Probe{{30, 10}, false}, Probe{{0, 4}, false},
                               Probe{{0, 25}, false}}) {
        EXPECT_EQ(r.contains(probe.p), probe.inside) << probe.p.x << "," << probe.p.y;
    }
    // With left and right both 0, even the rectangle's own corner is outside.
    EXPECT_FALSE(ScreenRect{}.contains({0, 0}));
}

}  // namespace
