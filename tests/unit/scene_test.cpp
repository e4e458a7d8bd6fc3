#include "app/scene.h"
#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"
#include "persist/save_file.h"
#include "tests/support/scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using M = PointerEvent;

class ExitSave : public ::testing::Test, protected SceneParts {
protected:
    void SetUp() override {
        freshCore();
        folder = fs::temp_directory_path() /
                 ("klotterin-exit-save-" + std::to_string(std::random_device{}()));
        test.saveFolder() = folder.wstring();
        test.savePath() = (folder / "gamestate.klot").wstring();
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

// Esc may come while the mouse holds an assembly; the file keeps what the screen shows.
TEST_F(ExitSave, KeepsTheHeldKlotsWhereTheyAreShown) {
    struct Case {
        const char* name;
        PixelPoint other;
        InteractionMode mode;
    };
    // A klot 25 pixels below the held one is a snap target, which the preview shows it at.
    const Case cases[] = {
        {"drag", {700, 700}, InteractionMode::Drag},
        {"snap preview", {103, 125}, InteractionMode::SnapPreview},
    };
    for (const Case& c : cases) {
        freshCore();
        store.add(Klot::create(100, 100, 1));
        store.add(Klot::create(c.other.x, c.other.y, 2));
        store.update();
        mouseAt(M::Move, 105, 108);
        ASSERT_TRUE(mouseAt(M::LeftDown, 105, 108)) << c.name;
        mouseAt(M::Move, 125, 109);
        runPasses(20);
        ASSERT_EQ(store.mode, c.mode) << c.name;
        const PixelPoint shown[2] = {store.klots[0]->drawPos, store.klots[1]->drawPos};

        scene.saveAtExit();
        std::error_code error;
        const std::optional<SceneData> saved = readSaveFileAt(test.savePath(), error);
        ASSERT_TRUE(saved && saved->klots.size() == 2) << c.name;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ((PixelPoint{saved->klots[i].x, saved->klots[i].y}), shown[i])
                << c.name << " klot " << i;
        }
    }
}

// A pass can take seconds (a pile on one spot); Esc must not wait for it. Another thread
// saves while the world steps, and from then on the main thread leaves the scene alone.
TEST_F(ExitSave, AnotherThreadSavesDuringAStepAndThePassEndsWithoutAFrame) {
    for (int i = 0; i < 150; ++i) {
        store.add(Klot::create(900 + i % 3, 500, 1));
    }
    physics.setGravity(GRAVITY_ON);
    test.show();
    scene.wake();
    std::atomic<bool> saved = false;
    int framesAtSave = -1;
    std::thread saver([&] {
        while (!scene.saveAtExitDuringStep()) {
            std::this_thread::yield();
        }
        framesAtSave = headless.framesPresented;
        saved = true;
    });
    for (int pass = 0; pass < 500 && !saved; ++pass) {
        scene.runPass(1.0f / 30.0f);
    }
    const bool caught = saved;
    if (!caught) {
        // Stops the saver: the next pass's step is its chance.
        while (!saved) {
            scene.runPass(1.0f / 30.0f);
        }
    }
    saver.join();
    EXPECT_TRUE(caught) << "500 passes, and the saver never found the main thread stepping";

    scene.runPass(1.0f / 30.0f);
    EXPECT_EQ(headless.framesPresented, framesAtSave);
    std::error_code error;
    const std::optional<SceneData> file = readSaveFileAt(test.savePath(), error);
    ASSERT_TRUE(file && file->klots.size() == store.klots.size());
    for (size_t i = 0; i < store.klots.size(); ++i) {
        EXPECT_EQ((PixelPoint{file->klots[i].x, file->klots[i].y}), store.klots[i]->drawPos) << i;
    }
    fs::remove(test.savePath());
    scene.saveAtExit();
    EXPECT_FALSE(fs::exists(test.savePath())) << "saved twice";
}

}  // namespace
