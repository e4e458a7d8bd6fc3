#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/palettes.h"
#include "klots/spawning.h"
#include "physics/physics_world.h"
#include "platform/headless/headless_platform.h"
#include "render/debug_overlay.h"
#include "render/overlay_window.h"
#include "tests/support/scene.h"
#include "tests/unit/frame_pixels.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t RED_BRICK = BASIC_RED;        // 196, 40, 27
constexpr uint32_t YELLOW_BRICK = BASIC_YELLOW;  // 245, 205, 47
// Bgra lists blue first, so the brick's 196, 40, 27 stands here in reverse, with full alpha added.
constexpr Bgra RED_FACE{27, 40, 196, 255};
constexpr Bgra YELLOW_FACE{47, 205, 245, 255};
// Two fifths of the face colour, cut to whole numbers: 47, 205, 245 give 18, 82, 98.
constexpr Bgra YELLOW_SIDE{18, 82, 98, 255};
// Read as unsigned this is close to the largest value, which is why solid outlines show over the
// klots.
constexpr uint32_t OVERLAY_DEPTH = 0xFFFFD8F0u;

// A scene's parts, and its whole frame composed without presenting it.
class SceneFrame : public TestScene {
public:
    void render() { renderer.render(frame, store, physics); }
};

class FrameComposition : public ::testing::Test, protected SceneFrame {};

TEST_F(FrameComposition, EmptyStoreGivesATransparentFrame) {
    freshCore(1920, 1080);
    // Filled with a non-zero byte first, so that the zeros found afterwards can only come from
    // render.
    std::memset(overlay().frame.bits, 0xAB, static_cast<size_t>(overlay().frame.stride) * 1080u);
    render();
    EXPECT_TRUE(frameAllZero(overlay()));
    EXPECT_TRUE(depthAllZero(overlay()));
}

TEST_F(FrameComposition, PaddedRowsAreClearedRowByRow) {
    freshCore(64, 48);
    // Each row is 256 bytes of pixels and 12 of padding, 268 in all. The depth buffer has no
    // padding and stays 64 values wide.
    const int32_t stride = 64 * 4 + 12;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * 48u, 0xAB);
    overlay().frame.stride = stride;
    // The frame now points into the local vector, which must not be resized or destroyed while it
    // is still drawn into or read.
    overlay().frame.bits = pixels.data();
    store.add(Klot::create(20, 20, RED_BRICK));
    render();
    EXPECT_EQ(pixelAt(overlay(), 25, 30), RED_FACE);
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            // Where no klot was drawn the pixel must be cleared. The klot's own pixels are left
            // out because they rightly hold colours.
            if (depthAt(overlay(), x, y) == 0) {
                EXPECT_EQ(pixelAt(overlay(), x, y), Bgra{}) << x << "," << y;
            }
        }
        // A single clear over stride times height would wipe these bytes too; they must keep the
        // 0xAB they started with.
        for (int32_t byte = 64 * 4; byte < stride; ++byte) {
            EXPECT_EQ(pixels[static_cast<size_t>(y * stride + byte)], 0xAB)
                << "padding of row " << y;
        }
    }
}

TEST_F(FrameComposition, WithoutAFrameBufferRenderTouchesNothing) {
    freshCore(1920, 1080);
    addRow(4, 100, 500);
    store.update();
    renderer.setDebugOverlay(true);
    overlay() = OverlayWindow{};
    overlay().resize(1920, 1080);
    // Only the frame is dropped. The depth buffer made by resize stays, so a render that went on
    // without a frame would leave its marks there.
    overlay().frame = FrameBuffer{};
    render();
    EXPECT_TRUE(depthAllZero(overlay()));
}

TEST_F(FrameComposition, ShowPresentsTheFrameAndTheNextStartsFromZeroDepth) {
    freshCore(1920, 1080);
    store.add(Klot::create(100, 500, RED_BRICK));
    show();
    EXPECT_EQ(headless.framesPresented, 1);
    // Stops here if nothing was drawn, since comparing two empty frames below would prove nothing.
    ASSERT_FALSE(depthAllZero(overlay()));
    EXPECT_EQ(pixelAt(overlay(), 105, 510), RED_FACE);
    // Whatever depth values the last frame left, even nearer than any klot's, the next
    // frame starts from a zero depth buffer, so the same scene draws the same.
    const std::vector<uint8_t> first = frameBytes(overlay());
    const std::vector<uint32_t> firstDepth = overlay().depth;
    // The largest possible value: if render kept it, the klot would lose every depth comparison
    // and the second frame would differ.
    std::fill(overlay().depth.begin(), overlay().depth.end(), 0xFFFFFFFFu);
    show();
    EXPECT_EQ(headless.framesPresented, 2);
    EXPECT_EQ(frameBytes(overlay()), first);
    EXPECT_EQ(overlay().depth, firstDepth);
}

struct CoverCase {
    // Becomes part of the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there.
    const char* name;
    std::function<void(TestScene&)> build;
    int32_t x, y;
    Bgra expected;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of CoverCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const CoverCase& c, std::ostream* out) {
    *out << c.name;
}

class Cover : public ::testing::TestWithParam<CoverCase>, protected SceneFrame {};

TEST_P(Cover, DepthFirstThenStoreOrder) {
    freshCore(1920, 1080);
    // SceneFrame is a protected base, so the conversion to TestScene& compiles here, inside a
    // derived class, but would not from outside.
    GetParam().build(*this);
    render();
    EXPECT_EQ(pixelAt(overlay(), GetParam().x, GetParam().y), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Klots, Cover,
    ::testing::Values(
        // Spawning adds each row from right to left: the left klot comes later in the
        // store, and at the row's one depth value its face covers the neighbour's left face.
        CoverCase{"RowLeftKlotLaterWins",
                  [](TestScene& t) {
                      Klot* right = t.store.add(Klot::create(115, 500, YELLOW_BRICK));
                      Klot* left = t.store.add(Klot::create(100, 500, RED_BRICK));
                      linkLeft(right, left, false);
                  },
                  110, 505, RED_FACE},
        CoverCase{"RowRightKlotLaterWins",
                  [](TestScene& t) {
                      // Same places and same pixel as the case before, with only the store order
                      // turned round: the right klot now comes later, and its left side covers the
                      // neighbour's face.
                      Klot* left = t.store.add(Klot::create(100, 500, RED_BRICK));
                      Klot* right = t.store.add(Klot::create(115, 500, YELLOW_BRICK));
                      linkLeft(right, left, false);
                  },
                  110, 505, YELLOW_SIDE},
        CoverCase{"HigherRowCoversLowerDrawnLater",
                  [](TestScene& t) {
                      // Both faces contain the pixel. The klot at y 490 is higher and so nearer,
                      // and keeps it although the other is drawn afterwards.
                      t.store.add(Klot::create(105, 490, YELLOW_BRICK));
                      t.store.add(Klot::create(100, 500, RED_BRICK));
                  },
                  108, 505, YELLOW_FACE},
        CoverCase{"SameHeightFurtherLeftCoversDrawnLater",
                  [](TestScene& t) {
                      // These two are not linked, so they do not share a row's depth value: x 100
                      // is nearer than x 105, whatever the store order.
                      t.store.add(Klot::create(100, 500, RED_BRICK));
                      t.store.add(Klot::create(105, 500, YELLOW_BRICK));
                  },
                  108, 505, RED_FACE},
        CoverCase{"KlotOnTopCoversTheLowerTopFace",
                  // The lower klot comes later in the store.
                  [](TestScene& t) { t.addColumn(2, 100, 482, YELLOW_BRICK); }, 105, 497,
                  YELLOW_FACE}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// The fixture's own fresh scene of 1920 x 1080, which the drawer draws into.
class DebugOverlay : public ::testing::Test, protected SceneFrame {
protected:
    void SetUp() override {
        store.add(Klot::create(100, 500, RED_BRICK));
        render();
    }

    // The metres whose pixel, converted back, is exactly (x, y).
    b2Vec2 metresAt(int32_t x, int32_t y) const {
        // The added half aims at the middle of a pixel, so a small float error cannot tip the
        // point into the next one. Box2D's y grows upwards, hence height minus y: row 505 of 1080
        // becomes 575.5 / 66 metres.
        return {(static_cast<float>(x) + 0.5f) / 66.0f,
                (static_cast<float>(overlay().frame.height - y) + 0.5f) / 66.0f};
    }

    // Built with the fixture, before SetUp runs, so overlay() must go on naming the same window
    // after freshCore. The 1080 has to match the height given there.
    OverlayDebugDraw drawer{overlay(), 1080};
    const b2Color orange{1.0f, 0.5f, 0.25f};
    const Bgra orangePixel{63, 127, 255, 255};
};

TEST_F(DebugOverlay, ColoursTruncatePerChannel) {
    // Red lies in the lowest byte: 1.0 gives FF, 0.5 gives 127.5 and so 7F, 0.25 gives 63.75 and
    // so 3F.
    EXPECT_EQ(colourValue(orange), 0x003F7FFFu);
    EXPECT_EQ(colourValue(b2Color(0.0f, 1.0f, 0.9f)), 0x00E5FF00u);
    // Channels outside 0 to 1 are clamped: -1 becomes 0 and 2 becomes FF, with no spill into the
    // neighbouring bytes.
    EXPECT_EQ(colourValue(b2Color(-1.0f, 2.0f, 0.0f)), 0x0000FF00u);
}

// A triangle through the klot's face and empty pixels: at depth 0 the outline shows only on
// the empty ones, the solid polygon's outline shows over the klot too. The third edge closes
// the outline back to vertex 0.
TEST_F(DebugOverlay, PolygonDepthValues) {
    const b2Vec2 triangle[] = {metresAt(50, 505), metresAt(200, 505), metresAt(50, 600)};
    drawer.DrawPolygon(triangle, 3, orange);
    EXPECT_EQ(pixelAt(overlay(), 60, 505), orangePixel);
    EXPECT_EQ(pixelAt(overlay(), 50, 550), orangePixel) << "closing edge";
    // The outline leaves depth 0 behind, so this pixel has a colour but still counts as empty by
    // depth.
    EXPECT_EQ(depthAt(overlay(), 60, 505), 0u);
    EXPECT_EQ(pixelAt(overlay(), 105, 505), RED_FACE) << "depth 0 stays behind the klot";

    drawer.DrawSolidPolygon(triangle, 3, orange);
    EXPECT_EQ(pixelAt(overlay(), 105, 505), orangePixel) << "over the klot";
    EXPECT_EQ(depthAt(overlay(), 105, 505), OVERLAY_DEPTH);
    EXPECT_EQ(pixelAt(overlay(), 50, 550), orangePixel);
    // At x 105 the slanted edge is near y 565, so y 510 lies well inside the triangle.
    EXPECT_EQ(pixelAt(overlay(), 105, 510), RED_FACE) << "nothing is filled";
}

TEST_F(DebugOverlay, CirclesAndSegmentsAtDepthZero) {
    drawer.DrawCircle(metresAt(300, 300), 0.01f, orange);
    EXPECT_EQ(pixelAt(overlay(), 300, 300), orangePixel) << "radius trunc(0.66) = 0: one pixel";
    EXPECT_EQ(pixelAt(overlay(), 301, 300), Bgra{});

    // 10.5 pixels truncate to a radius of 10, giving x 390 and 410. The half keeps float error
    // from making it 9.
    drawer.DrawSolidCircle(metresAt(400, 300), 10.5f / 66.0f, b2Vec2(1.0f, 0.0f), orange);
    EXPECT_EQ(pixelAt(overlay(), 410, 300), orangePixel);
    EXPECT_EQ(pixelAt(overlay(), 390, 300), orangePixel);
    // This also shows that no axis line is drawn from the centre.
    EXPECT_EQ(pixelAt(overlay(), 400, 300), Bgra{}) << "not filled";

    // A circle and a segment across the klot: only the empty pixels take them.
    drawer.DrawCircle(metresAt(107, 509), 10.5f / 66.0f, orange);
    EXPECT_EQ(pixelAt(overlay(), 117, 509), orangePixel);
    EXPECT_EQ(pixelAt(overlay(), 107, 519), orangePixel);
    // The left side of a red klot: 27, 40, 196 at two fifths, cut to whole numbers.
    EXPECT_EQ(pixelAt(overlay(), 97, 509), (Bgra{10, 16, 78, 255})) << "the klot's left face stays";
    drawer.DrawSegment(metresAt(90, 512), metresAt(130, 512), orange);
    EXPECT_EQ(pixelAt(overlay(), 120, 512), orangePixel);
    EXPECT_EQ(pixelAt(overlay(), 105, 512), RED_FACE);
}

// Through the world: the floor's top edge runs along the taskbar and every klot's box is
// outlined over its face, drawn after the klots; switching off and on changes nothing else.
class DebugOverlayWorld : public FrameComposition {};

TEST_F(DebugOverlayWorld, OutlinesEveryShapeOverTheKlots) {
    freshCore(1920, 1080, 40);
    store.add(Klot::create(100, 500, RED_BRICK));
    store.update();

    show();
    const std::vector<uint8_t> off = frameBytes(overlay());

    renderer.setDebugOverlay(true);
    show();
    const std::vector<uint8_t> on = frameBytes(overlay());

    // Starts below any vertex. In Box2D's upward y the top edge is the largest value, taken after
    // each vertex is turned into world coordinates.
    float floorTop = -1e9f;
    // The cast holds only while the first fixture is a polygon. Box2D puts new fixtures at the
    // head of the list, so one added to the ground body later would be read here instead.
    const auto* box =
        static_cast<const b2PolygonShape*>(physics.groundBody->GetFixtureList()->GetShape());
    for (int32 i = 0; i < box->m_count; ++i) {
        floorTop = std::max(floorTop, physics.groundBody->GetWorldPoint(box->m_vertices[i]).y);
    }
    const int32_t floorRow = PixelPoint::fromMetres({0.0f, floorTop}, physics.bottomEdge()).y;
    EXPECT_NEAR(floorRow, 1080 - 40, 1);
    for (int32_t x = 0; x < 1920; ++x) {
        // ASSERT ends the test at the first gap instead of reporting up to 1920 columns.
        ASSERT_EQ(depthAt(overlay(), x, floorRow), OVERLAY_DEPTH) << x;
        ASSERT_EQ(pixelAt(overlay(), x, floorRow).a, 255) << x;
    }

    int32_t outlineOverKlot = 0;
    for (int32_t y = 494; y <= 518; ++y) {
        for (int32_t x = 94; x <= 115; ++x) {
            outlineOverKlot += depthAt(overlay(), x, y) == OVERLAY_DEPTH ? 1 : 0;
        }
    }
    // A loose lower bound within a 22 by 25 pixel region around the klot: it proves an outline is
    // there without fixing its exact pixels.
    EXPECT_GT(outlineOverKlot, 30);

    renderer.setDebugOverlay(false);
    show();
    // Byte equality with the first frame shows that the outlines leave nothing behind in the
    // buffers.
    EXPECT_EQ(frameBytes(overlay()), off);
    renderer.setDebugOverlay(true);
    show();
    EXPECT_EQ(frameBytes(overlay()), on);

    // Without a world there is nothing to outline.
    std::unique_ptr<b2World> world = std::move(physics.world);
    // The outlines are still switched on here. The world is only moved aside, not destroyed, so
    // its bodies stay valid until it is put back.
    show();
    EXPECT_EQ(frameBytes(overlay()), off);
    physics.world = std::move(world);
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's public hook interface (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
// Counts only while the flag is set, because the hook sees every allocation of the process,
// GoogleTest's included.
bool countingAllocations = false;
int allocations = 0;
void countAllocation(const volatile void*, size_t) {
    if (countingAllocations) {
        ++allocations;
    }
}
void ignoreFree(const volatile void*) {}
#endif

// A frame of the first-start scene, outlines on, allocates nothing.
TEST_F(FrameComposition, AFrameAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    // Static, so a repeated run of the test in one process does not install the hooks again.
    static const bool hooked =
        __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) != 0;
    ASSERT_TRUE(hooked);
    freshCore(1920, 1080, 40);
    spawn(store);
    store.update();
    renderer.setDebugOverlay(true);
    // An uncounted frame first, so that buffers which grow on first use have their size before
    // counting starts.
    show();
    allocations = 0;
    countingAllocations = true;
    show();
    // Switched off before the checks, which may allocate themselves.
    countingAllocations = false;
    EXPECT_EQ(allocations, 0);
    // Guards against a pass that means nothing because the scene was nearly empty.
    EXPECT_GT(store.klots.size(), 100u);
#else
    // Without the hooks the test reports itself as skipped, not as passed.
    GTEST_SKIP() << "counts allocations through the address sanitizer's hooks";
#endif
}

}  // namespace
