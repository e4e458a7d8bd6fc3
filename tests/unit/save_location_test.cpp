#include "persist/save_location.h"
#include "app/commands.h"
#include "app/notices.h"
#include "app/scene.h"
#include "app/scene_file.h"
#include "klots/klot_store.h"
#include "klots/palettes.h"
#include "persist/file_access.h"
#include "persist/save_file.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/files.h"
#include "tests/support/scene.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/frame_pixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace fs = std::filesystem;

namespace {

const std::wstring SEP(1, PATH_SEPARATOR);

// A known folder and a working directory of its own for each test, so that nothing touches
// the user's real data.
class SaveLocation : public ::testing::Test, protected TestScene {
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

    fs::path standardFile() const { return root / "data" / "Klotterin" / "gamestate.klot"; }
    // The number-th copy of the standard file kept aside.
    fs::path kept(int number) const {
        fs::path path = standardFile();
        path += number == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(number);
        return path;
    }

    std::vector<std::wstring> folderLines() const {
        return {L"Got Folder Path: ", known + SEP + L"Klotterin" + SEP, L"\n"};
    }

    TempFolder root{"klotterin-location-"};
    std::wstring known;
    fs::path previousDirectory;
};

const std::string TWO_KLOTS =
    "~g 1\r\n~d 0\r\n0 115 900 1779908 \r\n1 100 900 1779908 \r\n-1\r\n0 1 -1 -1 -1\r\n"
    "1 -1 -1 0 -1\r\n";
const std::string OTHER_PROGRAMS_FILE("SQLite format 3\0\x10\0\x01\x01", 20);

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

void touch(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "-1\n";
}

std::string tooManyKlotsFile() {
    std::string text = "~g 1\n~d 0\n";
    for (size_t i = 0; i <= MAX_SAVED_KLOTS; ++i) {
        text += std::to_string(i) + " 500 500 1779908 \n";
    }
    return text + "-1\n";
}

TEST_F(SaveLocation, FolderComesFromTheKnownFolderWithThreeDebugLines) {
    const std::wstring folder = known + SEP + L"Klotterin" + SEP;
    EXPECT_EQ(savePlaceFor(known, {}).folder, folder);
    EXPECT_EQ(standardSavePathIn(folder), folder + L"gamestate.klot");

    scene.start(desktop);
    EXPECT_EQ(saveFolder(), folder);
    EXPECT_EQ(savePath(), folder + L"gamestate.klot");
    EXPECT_EQ(headless.debugLines, folderLines());
}

TEST_F(SaveLocation, WithoutAKnownFolderTheWorkingDirectoryServes) {
    EXPECT_EQ(savePlaceFor(std::nullopt, {}).folder, L"." + SEP);
    EXPECT_EQ(standardSavePathIn(L"." + SEP), L"." + SEP + L"gamestate.klot");

    headless.knownFolder.reset();
    scene.start(desktop);
    EXPECT_EQ(saveFolder(), fs::current_path().wstring() + SEP);
    EXPECT_EQ(headless.debugLines, std::vector<std::wstring>{L"NO Folder Path\n"});

    // The working directory of the start, whatever it has become by the exit.
    fs::current_path(root);
    store.add(Klot::create(1, 2, 3));
    scene.saveAtExit();
    EXPECT_TRUE(fs::is_regular_file(root / "work" / "gamestate.klot"));
    EXPECT_FALSE(fs::exists(root / "gamestate.klot"));
    EXPECT_FALSE(fs::exists(root / "data" / "Klotterin"));
}

// A start from the Run value begins in the system folder: without the known folder the scene is
// neither looked for nor saved there, nor in a working directory that takes no file.
TEST(SavePlace, WorkingDirectoryServesOnlyWhereItIsFitAndNothingBetterIsKnown) {
    const std::wstring inLocal = L"L" + SEP + L"Klotterin" + SEP;
    const std::wstring inKnown = L"K" + SEP + L"Klotterin" + SEP;
    const std::wstring here = L"." + SEP;
    // Folders as plain pointers, null for none.
    struct Case {
        const char* name;
        const wchar_t* known;
        bool isSystemFolder, writable;
        const wchar_t* local;
        std::wstring folder;
        bool workingCandidates;
    };
    const Case cases[] = {
        {"known folder, system folder", L"K", true, false, L"L", inKnown, true},
        {"plain working directory", nullptr, false, true, L"L", here, true},
        {"system folder", nullptr, true, true, L"L", inLocal, false},
        {"not writable", nullptr, false, false, L"L", inLocal, false},
        {"system folder, no local folder", nullptr, true, false, nullptr, here, true},
        {"system folder, empty local folder", nullptr, true, true, L"", here, true},
    };
    const auto folder = [](const wchar_t* path) {
        return path ? std::optional<std::wstring>(path) : std::nullopt;
    };
    for (const Case& c : cases) {
        const WorkingDirectory working{c.isSystemFolder, c.writable, folder(c.local)};
        const SavePlace place = savePlaceFor(folder(c.known), working);
        EXPECT_EQ(place.folder, c.folder) << c.name;
        EXPECT_EQ(place.workingDirectoryCandidates, c.workingCandidates) << c.name;
    }
}

TEST_F(SaveLocation, FromTheSystemFolderTheSceneLivesInTheLocalFolderAlone) {
    touch(root / "work" / "gamestate.klot");
    writeBytes(root / "work" / "gamestate.db", TWO_KLOTS);
    const fs::path local = root / "local";
    headless.knownFolder.reset();
    headless.workingFolder = {true, true, local.wstring()};
    scene.start(desktop);
    const fs::path saved = local / "Klotterin" / "gamestate.klot";
    EXPECT_EQ(savePath(), saved.wstring());
    EXPECT_EQ(saveFolder(), (local / "Klotterin").wstring() + SEP);
    EXPECT_GT(store.klots.size(), 2u) << "a scene of the working directory was loaded";

    scene.saveAtExit();
    EXPECT_TRUE(fs::is_regular_file(saved));
    EXPECT_EQ(readBytes(root / "work" / "gamestate.db"), TWO_KLOTS);
    EXPECT_EQ(readBytes(root / "work" / "gamestate.klot"), "-1\n");
}

TEST_F(SaveLocation, DefaultPathIsTheFirstCandidateThatHoldsAScene) {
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
        scene.start(desktop);
        EXPECT_EQ(savePath(), c.expected) << c.name;
        EXPECT_EQ(headless.debugLines, folderLines()) << c.name;
    }
}

TEST_F(SaveLocation, FirstRunSpawnsAndTheNextStartLoadsWhatTheExitSaved) {
    scene.start(desktop);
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
    scene.start(desktop);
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

// The notice greets a start that found no save file, once; a start that restores a scene or
// tells of a damaged file says nothing more.
TEST_F(SaveLocation, OnlyAStartWithoutASaveFileGreets) {
    scene.start(desktop);
    ASSERT_EQ(headless.notices.size(), 1u);
    EXPECT_EQ(headless.notices[0].caption, FIRST_START_NOTICE.title);
    EXPECT_EQ(headless.notices[0].text, FIRST_START_NOTICE.text);

    scene.saveAtExit();
    store.clear();
    scene.start(desktop);
    EXPECT_EQ(headless.notices.size(), 1u) << "a start from the saved file greeted";

    writeBytes(standardFile(), replaced(TWO_KLOTS, "1 100 900", "1 nan 900"));
    store.clear();
    scene.start(desktop);
    EXPECT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.notices.size(), 1u) << "a start from a damaged file greeted";
}

// The first line where two texts differ, both ways, or nothing when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a);
    std::istringstream y(b);
    for (int line = 1; x || y; ++line) {
        std::string p;
        std::string q;
        std::getline(x, p);
        std::getline(y, q);
        if (p != q) {
            return "line " + std::to_string(line) + ": '" + p + "' became '" + q + "'";
        }
    }
    return "";
}

// A first start at rest and its exit, then restarts that each come to rest and exit: every
// restart saves the file it read, byte for byte, with gravity off and on. With the headless
// driver's passes of 0.0333333 s two spawned rows came to rest pressed together, and the
// first restart pushed one a pixel on; with gravity, piles sank a pixel for three restarts.
TEST_F(SaveLocation, TheFirstExitSavesWhatEveryRestartSavesAgain) {
    const auto comeToRest = [this] {
        for (int pass = 0; pass < 3600 && scene.needsPass(); ++pass) {
            scene.runPass(0.0333333f);
        }
        return !scene.needsPass();
    };
    for (const bool gravity : {false, true}) {
        SCOPED_TRACE(gravity ? "gravity on" : "gravity off");
        fs::remove(standardFile());
        std::string first;
        for (int run = 0; run < 4; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            freshCore(1920, 1080, 40);
            headless.knownFolder = known;
            scene.start(desktop);
            if (run == 0) {
                scene.setGravity(gravity);
            }
            ASSERT_TRUE(comeToRest());
            scene.saveAtExit();
            const std::string saved = readBytes(standardFile());
            if (run == 0) {
                first = saved;
            }
            EXPECT_EQ(firstDifference(first, saved), "");
        }
    }
}

// After random presses, drags, carries and releases, in passes of an idle and of a loaded
// machine, the scene comes to rest with gravity on; a fresh start of the file its exit saved
// shows the same frame. The file's whole pixels pressed resting boxes together or apart, and
// the next start moved about a third of a storm's klots a pixel.
TEST_F(SaveLocation, AFreshStartShowsTheSceneAtRestAsItWasShown) {
    for (const float pass : {1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.25f}) {
        SCOPED_TRACE("passes of " + std::to_string(pass) + " s");
        const auto comeToRest = [this, pass] {
            for (int n = 0; n < 3600 && scene.needsPass(); ++n) {
                scene.runPass(pass);
            }
            return !scene.needsPass();
        };
        fs::remove(standardFile());
        freshCore(1920, 1080, 40);
        headless.knownFolder = known;
        scene.start(desktop);
        std::mt19937 rng(1218);
        PixelPoint cursor{960, 500};
        for (int n = 0; n < 300; ++n) {
            randomPointerEvent(rng, cursor);
            scene.runPass(pass);
        }
        mouseAt(PointerEvent::LeftUp, cursor.x, cursor.y);
        mouseAt(PointerEvent::RightUp, cursor.x, cursor.y);
        scene.setGravity(true);
        ASSERT_TRUE(comeToRest());
        const std::vector<uint8_t> shown = frameBytes(overlay());
        scene.saveAtExit();

        freshCore(1920, 1080, 40);
        headless.knownFolder = known;
        scene.start(desktop);
        ASSERT_TRUE(comeToRest());
        EXPECT_TRUE(frameBytes(overlay()) == shown);
    }
}

// A pile put to sleep can hold a klot wedged a few pixels into the box of the one it lies on,
// the faces apart: a load leaves it asleep there, as it was shown. It stood on nothing the load
// knew of, fell into the other and pushed it, and the next start moved the pile. A klot laid
// above another, on nothing, still falls onto it.
TEST_F(SaveLocation, AKlotWedgedIntoTheOneItLiesOnStartsAgainWhereItLay) {
    freshCore(1920, 1080, 40);
    scene.setGravity(true);
    store.add(Klot::create(300, 900, BASIC_RED));
    ASSERT_TRUE(settle());
    const PixelPoint onFloor = store.klots[0]->pos;
    const int32_t stacked = onFloor.y - 25;
    struct Case {
        int32_t y;
        bool falls;
    };
    for (const Case c : {Case{stacked, false}, Case{stacked + 3, false}, Case{stacked + 7, false},
                         Case{stacked - 15, true}}) {
        SCOPED_TRACE("the upper klot laid at y " + std::to_string(c.y));
        freshCore(1920, 1080, 40);
        SceneData data;
        data.gravity = true;
        data.klots = {SavedKlot{onFloor.x, onFloor.y, BASIC_RED},
                      SavedKlot{onFloor.x + 4, c.y, BASIC_BLUE}};
        scene.replaceWith(data);
        ASSERT_TRUE(settle());
        if (c.falls) {
            // Woken by the fall, the lower klot comes to rest again in Box2D's band a third of
            // a pixel deep on the floor, which may straddle a pixel's edge.
            EXPECT_EQ(store.klots[0]->pos.x, onFloor.x);
            EXPECT_NEAR(store.klots[0]->pos.y, onFloor.y, 1);
            EXPECT_NEAR(store.klots[1]->pos.y, stacked, 2);
        } else {
            EXPECT_EQ(store.klots[0]->pos, onFloor);
            EXPECT_EQ(store.klots[1]->pos, (PixelPoint{onFloor.x + 4, c.y}));
        }
    }
}

// An empty file holds nothing to lose: a fresh scene is spawned in its place. The writer's
// empty scene is a scene.
TEST_F(SaveLocation, AnEmptyFileIsNoSceneButAnEmptySceneIs) {
    fs::create_directories(standardFile().parent_path());
    writeBytes(standardFile(), "");
    scene.start(desktop);
    EXPECT_GE(store.klots.size(), 100u);
    EXPECT_TRUE(headless.messages.empty());
    EXPECT_FALSE(fs::exists(kept(1)));

    store.clear();
    writeBytes(standardFile(), "~g 1\r\n~d 0\r\n-1\r\n");
    scene.start(desktop);
    EXPECT_TRUE(store.klots.empty());
    EXPECT_TRUE(physics.isGravityOn());
}

// Which candidate a start takes when some hold no scene, where the exit then saves, and that
// no file but the standard one is ever saved over.
TEST_F(SaveLocation, CandidatesThatHoldNoSceneArePassedOverAndNeverSavedOver) {
    struct Case {
        const char* name;
        std::optional<std::string> standard, localKlot, localDb;
        size_t klotsLoaded;  // 0 for a fresh scene
        const char* savedTo;
        bool standardKept;
    };
    const Case cases[] = {
        {"another program's gamestate.db", {}, {}, OTHER_PROGRAMS_FILE, 0, "standard", false},
        {"another program's gamestate.klot, then a scene in gamestate.db",
         {},
         OTHER_PROGRAMS_FILE,
         TWO_KLOTS,
         2,
         "gamestate.db",
         false},
        {"a standard file of no scene, then a scene in gamestate.klot",
         OTHER_PROGRAMS_FILE,
         TWO_KLOTS,
         {},
         2,
         "gamestate.klot",
         false},
        {"a standard file of no scene", OTHER_PROGRAMS_FILE, {}, {}, 0, "standard", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "data" / "Klotterin");
        fs::create_directories(root / "data" / "Klotterin");
        const std::pair<fs::path, std::optional<std::string>> files[] = {
            {standardFile(), c.standard},
            {root / "work" / "gamestate.klot", c.localKlot},
            {root / "work" / "gamestate.db", c.localDb}};
        for (const auto& [path, bytes] : files) {
            fs::remove(path);
            if (bytes) {
                writeBytes(path, *bytes);
            }
        }
        store.clear();
        headless.messages.clear();
        scene.start(desktop);
        const fs::path savedTo =
            std::string(c.savedTo) == "standard" ? standardFile() : root / "work" / c.savedTo;
        EXPECT_EQ(savePath(), savedTo.wstring());
        if (c.klotsLoaded > 0) {
            EXPECT_EQ(store.klots.size(), c.klotsLoaded);
        } else {
            EXPECT_GE(store.klots.size(), 100u);
        }
        EXPECT_EQ(fs::exists(kept(1)), c.standardKept);
        // Only a standard file of no scene is worth a word.
        EXPECT_EQ(headless.messages.size(), c.standard ? 1u : 0u);

        scene.saveAtExit();
        EXPECT_EQ(readBytes(savedTo), formatSaveFile(sceneDataOf(store, physics, renderer)));
        for (const auto& [path, bytes] : files) {
            if (bytes && path != savedTo) {
                EXPECT_EQ(readBytes(path), *bytes) << path;
            }
        }
    }
}

TEST_F(SaveLocation, AStartFileReadInPartIsKeptAsideOnceAndToldOfOnce) {
    fs::create_directories(standardFile().parent_path());
    const std::string damaged = replaced(TWO_KLOTS, "1 100 900", "1 nan 900");
    writeBytes(standardFile(), damaged);
    scene.start(desktop);
    ASSERT_EQ(store.klots.size(), 1u);
    EXPECT_EQ(readBytes(kept(1)), damaged);
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].caption, L"Klotterin Save File");
    EXPECT_EQ(headless.messages[0].text,
              L"The save file\n" + standardFile().wstring() +
                  L"\ncould be read only in part; the scene shows what was read.\n"
                  L"The file as it was is kept as\n" +
                  kept(1).wstring());

    // The exit writes what was shown, and the next start reads it whole and says nothing.
    scene.saveAtExit();
    store.clear();
    headless.messages.clear();
    scene.start(desktop);
    EXPECT_EQ(store.klots.size(), 1u);
    EXPECT_TRUE(headless.messages.empty());

    // A later damage keeps the earlier copy: a file cut off within a klot line.
    const std::string cut = TWO_KLOTS.substr(0, 18);
    writeBytes(standardFile(), cut);
    store.clear();
    scene.start(desktop);
    EXPECT_EQ(readBytes(kept(1)), damaged);
    EXPECT_EQ(readBytes(kept(2)), cut);
}

TEST_F(SaveLocation, AStartFileOfTooManyKlotsIsKeptAsideAndNotLoaded) {
    fs::create_directories(standardFile().parent_path());
    const std::string huge = tooManyKlotsFile();
    writeBytes(standardFile(), huge);
    scene.start(desktop);
    EXPECT_LT(store.klots.size(), 1000u);
    EXPECT_FALSE(physics.isGravityOn());
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_NE(headless.messages[0].text.find(L"holds more than " +
                                             std::to_wstring(MAX_SAVED_KLOTS) + L" klots"),
              std::wstring::npos);
    EXPECT_EQ(readBytes(kept(1)), huge);
    scene.saveAtExit();
    EXPECT_EQ(readBytes(standardFile()), formatSaveFile(sceneDataOf(store, physics, renderer)));
}

// Every name for a copy taken: the earlier copies stay, the file is not saved over, and the
// user learns where the exit saves instead.
TEST_F(SaveLocation, WithEveryCopyNameTakenNoCopyIsLostAndTheUserIsTold) {
    fs::create_directories(standardFile().parent_path());
    for (int number = 1; number <= 99; ++number) {
        writeBytes(kept(number), "copy " + std::to_string(number));
    }
    writeBytes(standardFile(), OTHER_PROGRAMS_FILE);
    scene.start(desktop);
    EXPECT_FALSE(fs::exists(kept(100)));
    EXPECT_EQ(readBytes(kept(99)), "copy 99");
    fs::path instead = standardFile();
    instead += ".new";
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].text,
              L"The save file\n" + standardFile().wstring() +
                  L"\nholds no scene.\nIt could not be kept aside. File exists.\nSo it is not "
                  L"saved over: the exit saves the scene to\n" +
                  instead.wstring());
    scene.saveAtExit();
    EXPECT_EQ(readBytes(standardFile()), OTHER_PROGRAMS_FILE);
    EXPECT_EQ(readBytes(instead), formatSaveFile(sceneDataOf(store, physics, renderer)));
}

// A file larger than what is read is moved aside, not copied, however large; one that is not
// is copied and stays where it was until the exit saves over it.
TEST_F(SaveLocation, AStartFileLargerThanWhatIsReadIsMovedAside) {
    fs::create_directories(standardFile().parent_path());
    const std::string damaged = replaced(TWO_KLOTS, "1 100 900", "1 nan 900");
    const struct {
        uintmax_t size;
        bool moved;
    } cases[] = {
        {MAX_SAVE_FILE_BYTES, false},
        {MAX_SAVE_FILE_BYTES + 1, true},
        // Sparse, it takes no room on the disk; a copy would take all of it.
        {uintmax_t{1} << 32, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        fs::remove_all(standardFile().parent_path());
        fs::create_directories(standardFile().parent_path());
        writeBytes(standardFile(), damaged);
        fs::resize_file(standardFile(), c.size);
        store.clear();
        headless.messages.clear();
        scene.start(desktop);
        EXPECT_EQ(store.klots.size(), 1u);
        EXPECT_EQ(fs::exists(standardFile()), !c.moved);
        EXPECT_EQ(fs::file_size(kept(1)), c.size);
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_NE(headless.messages[0].text.find(L"kept as\n" + kept(1).wstring()),
                  std::wstring::npos);
        scene.saveAtExit();
        EXPECT_EQ(readBytes(standardFile()), formatSaveFile(sceneDataOf(store, physics, renderer)));
    }
}

// A save file made read-only is loaded and left as it is: the exit saves beside it, each
// time to a name not yet taken, and says so.
TEST_F(SaveLocation, AReadOnlySaveFileIsNotReplacedAndTheExitSaysWhereTheSceneWent) {
    fs::create_directories(standardFile().parent_path());
    writeBytes(standardFile(), TWO_KLOTS);
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(standardFile(), readOnly);
    for (int number = 1; number <= 2; ++number) {
        store.clear();
        headless.messages.clear();
        scene.start(desktop);
        ASSERT_EQ(store.klots.size(), 2u);
        EXPECT_TRUE(headless.messages.empty());
        scene.saveAtExit();
        fs::path beside = standardFile();
        beside += number == 1 ? ".new" : ".new-2";
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_EQ(headless.messages[0].caption, L"Klotterin Save File");
        EXPECT_EQ(headless.messages[0].text,
                  L"The save file\n" + standardFile().wstring() +
                      L"\nis read-only, so it is not replaced: the scene is saved beside it to\n" +
                      beside.wstring());
        EXPECT_EQ(readBytes(beside), formatSaveFile(sceneDataOf(store, physics, renderer)));
        EXPECT_EQ(readBytes(standardFile()), TWO_KLOTS);
        EXPECT_EQ(fs::status(standardFile()).permissions(), readOnly);
    }
    fs::permissions(standardFile(), fs::perms::owner_all);
}

TEST_F(SaveLocation, AFolderInTheSaveFilesPlaceStaysAndTheExitSaysWhyItSavedNothing) {
    fs::create_directories(standardFile());
    scene.start(desktop);
    EXPECT_GE(store.klots.size(), 100u);
    EXPECT_TRUE(headless.messages.empty());
    EXPECT_FALSE(fs::exists(kept(1)));

    // At the end of a session Windows allows no box.
    scene.saveAtSessionEnd();
    EXPECT_TRUE(headless.messages.empty());
    scene.saveAtExit();
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].caption, L"Save Failed");
    EXPECT_EQ(headless.messages[0].text, L"The scene could not be saved to\n" +
                                             standardFile().wstring() + L"\nIs a directory.");
    EXPECT_TRUE(fs::is_directory(standardFile()));
}

// A palette line recoloured an empty store and showed a frame each time; now the header
// draws nothing and the start shows one frame.
TEST_F(SaveLocation, TwoThousandPaletteLinesLoadWithOneFrame) {
    fs::create_directories(standardFile().parent_path());
    std::string palettes;
    for (int i = 0; i < 2000; ++i) {
        palettes += "~c 1001\r\n";
    }
    writeBytes(standardFile(), palettes + TWO_KLOTS);
    scene.start(desktop);
    ASSERT_EQ(store.klots.size(), 2u);
    EXPECT_EQ(store.klots[0]->color, BASIC_RED);
    EXPECT_EQ(headless.framesPresented, 1);
    EXPECT_TRUE(headless.messages.empty());
}

#ifndef _WIN32
// A file system of its own on the folder while it lasts: a disk that really fills.
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& folder, size_t bytes) : folder_(folder) {
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        why_ = mounted_ ? "" : std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) {
            umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Takes all room but the given bytes with a file of that name; never on a disk that is
    // not this small one.
    void fillLeaving(const fs::path& filler, uintmax_t free) const {
        const fs::space_info space = fs::space(folder_);
        ASSERT_LE(space.capacity, uintmax_t{1} << 20);
        writeBytes(filler, std::string(space.available - free, 'x'));
    }

private:
    fs::path folder_;
    bool mounted_ = false;
    std::string why_;
};

// A copy cut short by a full disk is no copy: the file it was to keep is not saved over, the
// exit saves beside it once room is freed, and the next start keeps it whole. Full at the
// exit, the save names the reason and leaves the file as it was.
TEST_F(SaveLocation, OnAFullDiskNothingIsSavedOverThatWasNotKeptWhole) {
    const fs::path folder = standardFile().parent_path();
    fs::create_directories(folder);
    const SmallFileSystem disk(folder, 64 * 4096);
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a small file system on " << folder << " (" << disk.why()
                     << "): a full disk needs root or CAP_SYS_ADMIN";
    }
    const std::string huge = tooManyKlotsFile();
    writeBytes(standardFile(), huge);
    disk.fillLeaving(folder / "filler", 32 * 1024);
    fs::path instead = standardFile();
    instead += ".new";

    scene.start(desktop);
    EXPECT_FALSE(fs::exists(kept(1)));
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_NE(headless.messages[0].text.find(L"It could not be kept aside. No space left on "
                                             L"device.\nSo it is not saved over: the exit saves "
                                             L"the scene to\n" +
                                             instead.wstring()),
              std::wstring::npos)
        << headless.messages[0].text;
    fs::remove(folder / "filler");
    scene.saveAtExit();
    EXPECT_EQ(headless.messages.size(), 1u);
    EXPECT_TRUE(readBytes(standardFile()) == huge) << "the file not kept was saved over";
    EXPECT_EQ(readBytes(instead), formatSaveFile(sceneDataOf(store, physics, renderer)));

    store.clear();
    headless.messages.clear();
    scene.start(desktop);
    EXPECT_TRUE(readBytes(kept(1)) == huge) << "the copy is not the file";
    EXPECT_EQ(savePath(), standardFile().wstring());
    disk.fillLeaving(folder / "filler", 0);
    headless.messages.clear();
    scene.saveAtExit();
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].text, L"The scene could not be saved to\n" +
                                             standardFile().wstring() +
                                             L"\nNo space left on device.");
    EXPECT_TRUE(readBytes(standardFile()) == huge) << "the file not kept was saved over";
    EXPECT_FALSE(fs::exists(temporaryFor(standardFile())));
}

// A named pipe, a device or a folder is refused at once, with what it is: by a start (whose
// exit then says why it saved nothing) and by the Load command, which keeps the scene.
TEST_F(SaveLocation, WhatIsNoRegularFileIsRefusedAtOnceWithItsKind) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         L"Is a named pipe, not a file."},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         L"Is a device, not a file."},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, L"Is a directory."},
    };
    // A reader that blocked would never come back: the alarm ends the test program.
    alarm(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "data" / "Klotterin");
        fs::create_directories(standardFile().parent_path());
        c.make(standardFile());
        store.clear();
        headless.messages.clear();
        scene.start(desktop);
        EXPECT_GE(store.klots.size(), 100u);
        EXPECT_TRUE(headless.messages.empty());
        scene.saveAtExit();
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_EQ(headless.messages[0].text, L"The scene could not be saved to\n" +
                                                 standardFile().wstring() + L"\n" + c.reason);
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(standardFile())));

        const std::string shown = formatSaveFile(sceneDataOf(store, physics, renderer));
        headless.messages.clear();
        headless.openFileAnswers.push_back(standardFile().wstring());
        dispatchCommand(scene, CMD_LOAD);
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_EQ(headless.messages[0].text, L"The file\n" + standardFile().wstring() +
                                                 L"\ncannot be opened. " + c.reason +
                                                 L"\nThe scene is left as it was.");
        EXPECT_EQ(formatSaveFile(sceneDataOf(store, physics, renderer)), shown);
    }
    alarm(0);
}

// Another user's links beside the save file in a shared sticky folder, which the user cannot
// remove, at the names of the copy kept aside and of the exit's temporary: the start keeps
// its copy and the exit saves under the next names, and the user's file they point at stays
// as it was. Run in a child as another user than the links' owner.
TEST_F(SaveLocation, LinksPlantedInASharedFolderAreNeverWrittenThrough) {
    constexpr uid_t NOBODY = 65534;
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs root";
    }
    const fs::path folder = standardFile().parent_path();
    const fs::path precious = root / "precious";
    fs::create_directories(folder);
    for (const fs::path& open : {fs::path(root), root / "data", root / "work"}) {
        fs::permissions(open, fs::perms::all);
    }
    fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
    const std::string damaged = replaced(TWO_KLOTS, "1 100 900", "1 nan 900");
    writeBytes(standardFile(), damaged);
    writeBytes(precious, "the user's own");
    for (const fs::path& mine : {standardFile(), precious}) {
        ASSERT_EQ(chown(mine.c_str(), NOBODY, NOBODY), 0);
    }
    fs::create_symlink(precious, kept(1));
    fs::create_symlink(precious, temporaryFor(standardFile()));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) {
            _exit(2);
        }
        scene.start(desktop);
        scene.saveAtExit();
        _exit(headless.messages.size() == 1 && store.klots.size() == 1 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readBytes(precious), "the user's own");
    EXPECT_EQ(readBytes(kept(2)), damaged);
    EXPECT_EQ(readSaveFile(readBytes(standardFile())).klots.size(), 1u);
    EXPECT_TRUE(fs::is_symlink(kept(1)) && fs::is_symlink(temporaryFor(standardFile())));
}

// The save file may be there and yet not open for this user. It is moved aside, never
// replaced unseen; run in a child without the root's right to read every file.
TEST_F(SaveLocation, AStartFileThatCannotBeOpenedIsMovedAsideNotReplaced) {
    fs::create_directories(standardFile().parent_path());
    writeBytes(standardFile(), TWO_KLOTS);
    fs::permissions(standardFile(), fs::perms::none);
    for (const fs::path& folder :
         {fs::path(root), root / "data", standardFile().parent_path(), root / "work"}) {
        fs::permissions(folder, fs::perms::all);
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        constexpr uid_t NOBODY = 65534;
        if (geteuid() == 0 && setuid(NOBODY) != 0) {
            _exit(2);
        }
        scene.start(desktop);
        const bool told = headless.messages.size() == 1 &&
                          headless.messages[0].text.find(L"cannot be opened. Permission denied.") !=
                              std::wstring::npos &&
                          headless.messages[0].text.find(kept(1).wstring()) != std::wstring::npos;
        scene.saveAtExit();
        _exit(told && store.klots.size() >= 100 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::permissions(kept(1), fs::perms::owner_read);
    EXPECT_EQ(readBytes(kept(1)), TWO_KLOTS);
    EXPECT_NE(readBytes(standardFile()), TWO_KLOTS);
}
#endif

}  // namespace
