#include "klots/play_area.h"
#include "app/commands.h"
#include "app/scene_file.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/palettes.h"
#include "klots/spawning.h"
#include "persist/save_file.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What bringing inside must keep: each klot's neighbours by store index, and its place
// relative to the klot of its assembly that comes first in the store.
struct Shape {
    std::vector<std::array<int, 4>> links;
    std::vector<PixelPoint> offsets;
    friend bool operator==(const Shape&, const Shape&) = default;
};

Shape shapeOf(const KlotStore& store) {
    std::unordered_map<const Klot*, int> index;
    for (size_t i = 0; i < store.klots.size(); ++i) {
        index[store.klots[i].get()] = static_cast<int>(i);
    }
    const auto name = [&index](const Klot* n) { return n == nullptr ? -1 : index.at(n); };
    Shape shape;
    for (const auto& k : store.klots) {
        shape.links.push_back({name(k->left), name(k->above), name(k->right), name(k->below)});
        const Klot* first = k.get();
        for (const Klot* m : assemblyOf(k.get())) {
            first = index.at(m) < index.at(first) ? m : first;
        }
        shape.offsets.push_back({k->pos.x - first->pos.x, k->pos.y - first->pos.y});
    }
    return shape;
}

std::vector<PixelPoint> positions(const KlotStore& store) {
    std::vector<PixelPoint> at;
    for (const auto& k : store.klots) {
        at.push_back(k->pos);
    }
    return at;
}

// With the store's bodies built: every klot's box, its skin included, lies between the world's
// bounds, where no bound pushes it.
testing::AssertionResult boxesInside(KlotStore& store, const PhysicsWorld& physics) {
    store.update();
    const ScreenRect& room = physics.outline.rooms.front();
    const float right = static_cast<float>(room.right) * METRES_PER_PIXEL;
    const float top = static_cast<float>(physics.bottomEdge() - room.top) * METRES_PER_PIXEL;
    const float floor = static_cast<float>(physics.bottomEdge() - room.bottom) * METRES_PER_PIXEL;
    for (size_t i = 0; i < store.klots.size(); ++i) {
        const Klot& k = *store.klots[i];
        const b2AABB box = k.shape->GetAABB(0);
        if (box.lowerBound.x < 0.0f || box.upperBound.x > right || box.lowerBound.y < floor ||
            box.upperBound.y > top || k.drawPos != k.pos) {
            return testing::AssertionFailure()
                   << "klot " << i << " at (" << k.pos.x << ", " << k.pos.y << ")";
        }
    }
    return testing::AssertionSuccess();
}

// Every klot's face is drawn on the screen and stands on or above the floor (a klot resting
// on it covers its top pixel row).
testing::AssertionResult facesOnScreen(const KlotStore& store, const PhysicsWorld& physics) {
    const ScreenRect& room = physics.outline.rooms.front();
    for (size_t i = 0; i < store.klots.size(); ++i) {
        const PixelPoint p = store.klots[i]->pos;
        if (p.x < 0 || p.x + GRID_X > room.right || p.y < 0 || p.y + GRID_Y > room.bottom + 1) {
            return testing::AssertionFailure()
                   << "klot " << i << " at (" << p.x << ", " << p.y << ")";
        }
    }
    return testing::AssertionSuccess();
}

struct Screen {
    int32_t width;
    int32_t height;
    int32_t taskbar;
};

class PlayAreaTest : public testing::Test, protected TestScene {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("klotterin-play-area-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        store.clear();
        fs::remove_all(folder);
    }

    void on(Screen s) {
        freshCore(s.width, s.height, s.taskbar);
        headless.knownFolder = folder.wstring();
    }
    void bringInside() { ::bringInside(store, PlayArea::of(physics)); }
    // Gravity on for eight seconds, enough for everything to come to rest; then two more, in
    // which nothing may move.
    void expectAtRestWithGravity() {
        physics.setGravity(GRAVITY_ON);
        runPasses(240, 1.0f / 30.0f);
        store.update();
        const std::vector<PixelPoint> settled = positions(store);
        runPasses(60, 1.0f / 30.0f);
        store.update();
        EXPECT_EQ(positions(store), settled) << "still moving";
        EXPECT_TRUE(facesOnScreen(store, physics));
    }
    void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path folder;
};

// Off every side, one far beyond where the reader still takes positions, and one inside.
void addAssembliesAllAround(TestScene& s) {
    s.addRow(2, -500, 400);
    std::vector<Klot*> ell = s.addColumn(2, 3000, 300);
    Klot* foot = s.store.add(Klot::create(3015, 318, BASIC_RED));
    linkRight(ell[1], foot);
    s.addRow(4, 600, -300);
    s.addColumn(3, 900, 2000);
    s.store.add(Klot::create(MAX_SAVED_POSITION, -MAX_SAVED_POSITION, BASIC_RED));
    s.addGrid(2, 2, 1000, 2000);
}

TEST_F(PlayAreaTest, AssembliesOffScreenComeInsideWholeAndStayThere) {
    for (const Screen s : {Screen{1920, 1080, 40}, Screen{1280, 720, 40}, Screen{800, 600, 0}}) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        on(s);
        Klot* inside = store.add(Klot::create(300, 200, BASIC_RED));
        addAssembliesAllAround(*this);
        const Shape before = shapeOf(store);
        bringInside();
        EXPECT_EQ(shapeOf(store), before);
        EXPECT_EQ(inside->pos, (PixelPoint{300, 200})) << "what is inside stays";
        EXPECT_TRUE(boxesInside(store, physics));
        expectAtRestWithGravity();
    }
}

// The nearest place inside: the distance moved is the least that brings the box in.
TEST_F(PlayAreaTest, EachAssemblyMovesOnlyAsFarAsItMust) {
    on({1920, 1080, 40});
    const std::vector<Klot*> left = addRow(2, -500, 400);
    const std::vector<Klot*> right = addRow(2, 3000, 400);
    const std::vector<Klot*> above = addRow(2, 600, -300);
    const std::vector<Klot*> below = addRow(2, 900, 2000);
    bringInside();
    EXPECT_EQ(left[0]->pos, (PixelPoint{8, 400}));
    EXPECT_EQ(right[1]->pos, (PixelPoint{1905 - WALL_INSET, 400}));
    EXPECT_EQ(above[0]->pos, (PixelPoint{600, 10}));
    EXPECT_EQ(below[0]->pos, (PixelPoint{900, 1021}));
}

TEST_F(PlayAreaTest, KlotsRestingAgainstTheBoundsAreAlreadyInside) {
    on({1920, 1080, 40});
    const std::vector<Klot*> corners = {
        store.add(Klot::create(8, 10, 1)), store.add(Klot::create(1905 - WALL_INSET, 10, 2)),
        store.add(Klot::create(8, 1021, 3)), store.add(Klot::create(1905 - WALL_INSET, 1021, 4))};
    store.update();
    runPasses(60, 1.0f / 30.0f);
    store.update();
    const std::vector<PixelPoint> rest = positions(store);
    EXPECT_EQ(rest, (std::vector<PixelPoint>{
                        {8, 10}, {1905 - WALL_INSET, 10}, {8, 1021}, {1905 - WALL_INSET, 1021}}))
        << "no bound pushes a klot in a corner of the area";

    // Pushed into each bound on a drag, each comes to rest where it is inside.
    for (const PixelPoint push : {PixelPoint{-200, 500}, PixelPoint{2200, 500},
                                  PixelPoint{900, -200}, PixelPoint{900, 1300}}) {
        on({1920, 1080, 40});
        Klot* k = store.add(Klot::create(900, 500, 1));
        store.update();
        mouseAt(PointerEvent::LeftDown, 905, 505);
        mouseAt(PointerEvent::Move, push.x, push.y);
        runPasses(120);
        mouseAt(PointerEvent::LeftUp, push.x, push.y);
        runPasses(120);
        store.update();
        const PixelPoint pushed = k->pos;
        bringInside();
        EXPECT_EQ(k->pos, pushed) << "pushed towards " << push.x << ", " << push.y;
        EXPECT_TRUE(k->hasBody());
    }
}

// Part of it shows and can be grabbed, and with gravity it comes to stand on the floor, not
// thrown out by the bounds it reaches through.
TEST_F(PlayAreaTest, AnAssemblyLargerThanTheAreaIsBroughtAsFarInsideAsItFits) {
    struct Case {
        const char* name;
        int32_t columns;
        int32_t rows;
        int32_t x;
        int32_t y;
        PixelPoint bottomLeft;
    };
    // 800 x 600: the faces' room runs from x 8 to 784 and from y 10 to 581.
    for (const Case c :
         {Case{"wide, off the right", 80, 1, 3000, 300, {785 - WALL_INSET - 79 * GRID_X, 300}},
          Case{"wide, off the left", 80, 1, -3000, 300, {8, 300}},
          Case{"tall, above", 1, 60, 400, -2000, {400, 581}},
          Case{"tall, below", 1, 60, 400, 2000, {400, 581}},
          Case{"both, far off", 70, 50, 5000, 5000, {785 - WALL_INSET - 69 * GRID_X, 581}}}) {
        SCOPED_TRACE(c.name);
        on({800, 600, 0});
        const std::vector<Klot*> grid = addGrid(c.columns, c.rows, c.x, c.y);
        bringInside();
        const Klot* bottomLeft = grid[static_cast<size_t>((c.rows - 1) * c.columns)];
        EXPECT_EQ(bottomLeft->pos, c.bottomLeft);
        physics.setGravity(GRAVITY_ON);
        runPasses(300);
        store.update();
        EXPECT_NEAR(bottomLeft->pos.y, 581, 2) << "stands on the floor";
        EXPECT_NEAR(bottomLeft->pos.x, c.bottomLeft.x, 5) << "against its wall";
    }
}

TEST_F(PlayAreaTest, MovedAssembliesGetNewBodiesAndTheOthersKeepTheirs) {
    on({1920, 1080, 40});
    Klot* inside = store.add(Klot::create(300, 200, 1));
    const std::vector<Klot*> outside = addRow(2, -500, 400);
    store.update();
    b2Body* kept = inside->body;
    bringInside();
    EXPECT_EQ(inside->body, kept);
    EXPECT_FALSE(outside[0]->hasBody());
    EXPECT_FALSE(outside[1]->hasBody());
    EXPECT_EQ(physics.world->GetBodyCount(), 4 + 1);
    EXPECT_TRUE(boxesInside(store, physics));
    EXPECT_EQ(outside[0]->pos, (PixelPoint{8, 400})) << "built where it was brought";
}

// The Load command: a scene that settled on 1920 x 1080, a row dragged to its right edge,
// opened on 1280 x 720.
TEST_F(PlayAreaTest, ASceneSavedOnALargerScreenLoadsInsideASmallerOne) {
    on({1920, 1080, 40});
    spawn(store);
    addRow(4, 1860, 500);
    physics.setGravity(GRAVITY_ON);
    runPasses(120);
    store.update();
    const std::string saved = formatSaveFile(sceneDataOf(store, physics, renderer));
    const Shape before = shapeOf(store);

    on({1280, 720, 40});
    const fs::path file = folder / "large.klot";
    write(file, saved);
    headless.openFileAnswers.push_back(file.wstring());
    dispatchCommand(scene, CMD_LOAD);
    ASSERT_EQ(shapeOf(store), before);
    EXPECT_TRUE(boxesInside(store, physics));
    expectAtRestWithGravity();
}

TEST_F(PlayAreaTest, StartAndResetBringTheirScenesInside) {
    // The first-start scene reaches beyond the edges of a small screen.
    on({800, 600, 0});
    headless.yesNoAnswers.push_back(true);
    dispatchCommand(scene, CMD_RESET);
    ASSERT_EQ(store.klots.size(), 261u);
    EXPECT_TRUE(boxesInside(store, physics));
    on({800, 600, 0});
    spawn(store);
    EXPECT_FALSE(boxesInside(store, physics));

    on({1280, 720, 40});
    addAssembliesAllAround(*this);
    const std::string offScreen = formatSaveFile(sceneDataOf(store, physics, renderer));
    const Shape before = shapeOf(store);
    store.clear();
    write(folder / "Klotterin" / "gamestate.klot", offScreen);
    scene.start(desktop);
    ASSERT_EQ(shapeOf(store), before);
    EXPECT_TRUE(boxesInside(store, physics));
}

}  // namespace
