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

class ExitSave : public ::testing::Test, protected TestScene {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("klotterin-exit-save-" + std::to_string(std::random_device{}()));
        freshScene();
    }
    // A scene made anew that saves into the test's folder.
    void freshScene() {
        freshCore();
        saveFolder() = folder.wstring();
        savePath() = (folder / "gamestate.klot").wstring();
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
    // A klot 25 pixels below the grabbed one is a snap target, which the preview shows it at.
    const Case cases[] = {
        {"drag", {700, 700}, InteractionMode::Drag},
        {"snap preview", {103, 125}, InteractionMode::SnapPreview},
    };
    for (const Case& c : cases) {
        freshScene();
        store.add(Klot::create(100, 100, 1));
        store.add(Klot::create(c.other.x, c.other.y, 2));
        store.update();
        mouseAt(M::Move, 105, 108);
        ASSERT_TRUE(mouseAt(M::LeftDown, 105, 108)) << c.name;
        mouseAt(M::Move, 125, 109);
        runPasses(20);
        ASSERT_EQ(interaction.mode(), c.mode) << c.name;
        const PixelPoint shown[2] = {store.klots[0]->drawPos, store.klots[1]->drawPos};

        scene.saveAtExit();
        std::error_code error;
        const std::optional<SceneData> saved = readSaveFileAt(savePath(), error);
        ASSERT_TRUE(saved && saved->klots.size() == 2) << c.name;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ((PixelPoint{saved->klots[i].x, saved->klots[i].y}), shown[i])
                << c.name << " klot " << i;
        }
    }
}

// A pass can take seconds (a pile on one spot); Esc must not wait for it. Another thread
// saves while the world steps, and from then on the main thread leaves the scene alone. That
// thread shows no box: the main thread may own the windows a box talks to, and it is busy; the
// shut-down on the main thread tells of a failed save instead.
TEST_F(ExitSave, AnotherThreadSavesDuringAStepAndThePassEndsWithoutAFrame) {
    for (const bool writable : {true, false}) {
        freshScene();
        fs::remove_all(folder);
        if (!writable) {
            fs::create_directories(savePath());
        }
        for (int i = 0; i < 150; ++i) {
            store.add(Klot::create(900 + i % 3, 500, 1));
        }
        physics.setGravity(GRAVITY_ON);
        show();
        scene.wake();
        std::atomic<bool> done = false;
        Scene::StepSave outcome = Scene::StepSave::MainThreadBusy;
        int framesAtSave = -1;
        std::thread saver([&] {
            while (!done &&
                   (outcome = scene.saveAtExitDuringStep()) == Scene::StepSave::MainThreadBusy) {
                std::this_thread::yield();
            }
            framesAtSave = headless.framesPresented;
            done = true;
        });
        for (int pass = 0; pass < 500 && !done; ++pass) {
            scene.runPass(1.0f / 30.0f);
        }
        done = true;
        saver.join();
        ASSERT_NE(outcome, Scene::StepSave::MainThreadBusy)
            << "500 passes, and the saver never found the main thread stepping";
        EXPECT_EQ(outcome, writable ? Scene::StepSave::Written : Scene::StepSave::Failed);
        EXPECT_TRUE(headless.messages.empty()) << "a box shown off the main thread";

        scene.runPass(1.0f / 30.0f);
        EXPECT_EQ(headless.framesPresented, framesAtSave);
        if (writable) {
            std::error_code error;
            const std::optional<SceneData> file = readSaveFileAt(savePath(), error);
            ASSERT_TRUE(file && file->klots.size() == store.klots.size());
            for (size_t i = 0; i < store.klots.size(); ++i) {
                EXPECT_EQ((PixelPoint{file->klots[i].x, file->klots[i].y}), store.klots[i]->drawPos)
                    << i;
            }
            fs::remove(savePath());
        }
        scene.saveAtExit();
        EXPECT_EQ(fs::exists(savePath()), !writable) << "saved twice";
        ASSERT_EQ(headless.messages.size(), writable ? 0u : 1u);
        if (!writable) {
            EXPECT_EQ(headless.messages[0].caption, L"Save Failed");
        }
    }
}

}  // namespace
