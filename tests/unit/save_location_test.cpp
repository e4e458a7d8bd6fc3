#include "persist/save_location.h"
#include "app/scene.h"
#include "klots/klot_store.h"
#include "persist/file_access.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::wstring SEP(1, PATH_SEPARATOR);

// A known folder and a working directory of its own for each test, so that nothing touches
// the user's real data.
class SaveLocation : public ::testing::Test, protected SceneParts {
protected:
    void SetUp() override {
        freshCore();
        fs::create_directories(root / "data");
        fs::create_directories(root / "work");
        known = (root / "data").wstring();
        headless.knownFolder = known;
        previousDirectory = fs::current_path();
        fs::current_path(root / "work");
    }
    void TearDown() override {
        store.clear();
        fs::current_path(previousDirectory);
    }

    std::vector<std::wstring> folderLines() const {
        return {L"Got Folder Path: ", known + SEP + L"Klotterin" + SEP, L"\n"};
    }

    TempFolder root{"klotterin-location-"};
    std::wstring known;
    fs::path previousDirectory;
};

void touch(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "-1\n";
}

TEST_F(SaveLocation, FolderComesFromTheKnownFolderWithThreeDebugLines) {
    const std::wstring folder = known + SEP + L"Klotterin" + SEP;
    EXPECT_EQ(saveFolderFor(known), folder);
    EXPECT_EQ(standardSavePathIn(folder), folder + L"gamestate.klot");

    scene.start();
    EXPECT_EQ(scene.saveFolder, folder);
    EXPECT_EQ(scene.savePath, folder + L"gamestate.klot");
    EXPECT_EQ(headless.debugLines, folderLines());
}

TEST_F(SaveLocation, WithoutAKnownFolderTheWorkingDirectoryServes) {
    EXPECT_EQ(saveFolderFor(std::nullopt), L"." + SEP);
    EXPECT_EQ(standardSavePathIn(L"." + SEP), L"." + SEP + L"gamestate.klot");

    headless.knownFolder.reset();
    scene.start();
    EXPECT_EQ(scene.saveFolder, fs::current_path().wstring() + SEP);
    EXPECT_EQ(headless.debugLines, std::vector<std::wstring>{L"NO Folder Path\n"});

    // The working directory of the start, whatever it has become by the exit.
    fs::current_path(root);
    store.add(Klot::create(1, 2, 3));
    scene.saveAtExit();
    EXPECT_TRUE(fs::is_regular_file(root / "work" / "gamestate.klot"));
    EXPECT_FALSE(fs::exists(root / "gamestate.klot"));
    EXPECT_FALSE(fs::exists(root / "data" / "Klotterin"));
}

TEST_F(SaveLocation, DefaultPathIsTheFirstCandidateThatOpens) {
    const fs::path standardFile = root / "data" / "Klotterin" / "gamestate.klot";
    const std::wstring standard = known + SEP + L"Klotterin" + SEP + L"gamestate.klot";
    const std::wstring localKlot = (fs::current_path() / "gamestate.klot").wstring();
    const std::wstring localDb = (fs::current_path() / "gamestate.db").wstring();
    struct Case {
        const char* name;
        bool standardFile, localKlot, localKlotIsFolder, localDb;
        std::wstring expected;
    };
    const Case cases[] = {
        {"none", false, false, false, false, standard},
        {"database only", false, false, false, true, localDb},
        {"both local files", false, true, false, true, localKlot},
        {"standard and database", true, false, false, true, standard},
        {"all three", true, true, false, true, standard},
        {"a folder where a file was looked for", false, false, true, true, localDb},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "data" / "Klotterin");
        for (const char* name : {"gamestate.klot", "gamestate.db"}) {
            fs::remove_all(root / "work" / name);
        }
        if (c.standardFile) {
            fs::create_directories(standardFile.parent_path());
            touch(standardFile);
        }
        if (c.localKlot) {
            touch(root / "work" / "gamestate.klot");
        }
        if (c.localKlotIsFolder) {
            fs::create_directories(root / "work" / "gamestate.klot");
        }
        if (c.localDb) {
            touch(root / "work" / "gamestate.db");
        }
        store.clear();
        headless.debugLines.clear();
        scene.start();
        EXPECT_EQ(scene.savePath, c.expected) << c.name;
        EXPECT_EQ(headless.debugLines, folderLines()) << c.name;
    }
}

TEST_F(SaveLocation, FirstRunSpawnsAndTheNextStartLoadsWhatTheExitSaved) {
    scene.start();
    ASSERT_FALSE(store.klots.empty());
    std::vector<PixelPoint> spawned;
    for (const auto& k : store.klots) {
        spawned.push_back(k->pos);
    }
    headless.debugLines.clear();
    scene.saveAtExit();
    EXPECT_TRUE(headless.debugLines.empty()) << "The start looked the folder up";
    ASSERT_TRUE(fs::is_regular_file(root / "data" / "Klotterin" / "gamestate.klot"));

    store.clear();
    scene.start();
    std::vector<PixelPoint> loaded;
    for (const auto& k : store.klots) {
        loaded.push_back(k->pos);
    }
    EXPECT_EQ(loaded, spawned);

    // Deleted while running: the exit writes the path of the start again.
    fs::remove(root / "data" / "Klotterin" / "gamestate.klot");
    scene.saveAtExit();
    EXPECT_TRUE(fs::is_regular_file(root / "data" / "Klotterin" / "gamestate.klot"));
}

TEST_F(SaveLocation, AnEmptySaveFileStartsAnEmptyScene) {
    fs::create_directories(root / "data" / "Klotterin");
    std::ofstream(root / "data" / "Klotterin" / "gamestate.klot");
    scene.start();
    EXPECT_TRUE(store.klots.empty());
}

}  // namespace
