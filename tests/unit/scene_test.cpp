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

namespace fs = std::filesystem;

namespace {

using M = PointerEvent;

class ExitSave : public ::testing::Test, protected TestScene {
protected:
    void SetUp() override {
        freshCore();
        folder = fs::temp_directory_path() /
                 ("klotterin-exit-save-" + std::to_string(std::random_device{}()));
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

}  // namespace
