#include "app/commands.h"
#include "app/notices.h"
#include "app/scene.h"
#include "klots/klot_store.h"
#include "persist/save_file.h"
#include "persist/utf8.h"
#include "physics/physics_world.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

class Commands : public testing::Test, protected TestScene {
protected:
    void SetUp() override {
        freshCore();
        headless.knownFolder = folder.wstring();
    }
    std::wstring file(const char* name) const { return (folder / name).wstring(); }
    // Each file of the folder as its name and contents.
    std::vector<std::string> folderFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files.push_back(entry.path().filename().string() + ": " +
                            std::string(std::istreambuf_iterator<char>(in), {}));
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::optional<MenuItem> menuItem(uint32_t id) const {
        MenuItem items[MENU_ITEM_COUNT];
        buildTrayMenu(scene, items);
        for (const MenuItem& item : items) {
            if (item.id == id) {
                return item;
            }
        }
        return std::nullopt;
    }
    std::wstring menuLabel(uint32_t id) const {
        const std::optional<MenuItem> item = menuItem(id);
        return item ? item->label : L"";
    }
    // The ids of the items that show their mark.
    std::vector<uint32_t> checkedItems() const {
        MenuItem items[MENU_ITEM_COUNT];
        buildTrayMenu(scene, items);
        std::vector<uint32_t> checked;
        for (const MenuItem& item : items) {
            if (item.checked) {
                checked.push_back(item.id);
            }
        }
        return checked;
    }

    TempFolder folder{"klotterin-commands-"};
};

TEST_F(Commands, MenuOffersTheSwitchesOppositeToTheirState) {
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(scene, items);
    const uint32_t ids[MENU_ITEM_COUNT] = {1000, 1001, 1002, 1003, 0,    1008, 1011, 0,
                                           1004, 1005, 1006, 0,    1014, 0,    1007};
    for (int i = 0; i < MENU_ITEM_COUNT; ++i) {
        EXPECT_EQ(items[i].id, ids[i]) << i;
    }
    EXPECT_EQ(menuLabel(CMD_GRAVITY_ON), L"Turn Gravity ON");

    dispatchCommand(scene, CMD_GRAVITY_ON);
    dispatchCommand(scene, CMD_DEBUG_DRAW_ON);
    EXPECT_EQ(menuLabel(CMD_GRAVITY_OFF), L"Turn Gravity OFF");
    EXPECT_EQ(menuLabel(CMD_DEBUG_DRAW_OFF), L"Turn Debug Draw OFF");
    EXPECT_EQ(menuLabel(CMD_GRAVITY_ON), L"");

    dispatchCommand(scene, CMD_GRAVITY_OFF);
    dispatchCommand(scene, CMD_DEBUG_DRAW_OFF);
    EXPECT_FALSE(physics.isGravityOn());
    EXPECT_FALSE(renderer.debugOverlayOn());
}

// A command sent again, or one the menu did not offer (a stale menu, another program's
// message), still sets the switch it names.
TEST_F(Commands, SwitchCommandsSetWhatTheySayWhateverTheState) {
    struct Case {
        uint32_t id;
        bool overlay;
    };
    const Case cases[] = {{CMD_DEBUG_DRAW_OFF, false},
                          {CMD_DEBUG_DRAW_ON, true},
                          {CMD_DEBUG_DRAW_ON, true},
                          {CMD_DEBUG_DRAW_OFF, false},
                          {CMD_DEBUG_DRAW_OFF, false}};
    for (const Case& c : cases) {
        dispatchCommand(scene, c.id);
        EXPECT_EQ(scene.debugOverlayOn(), c.overlay) << c.id;
    }
    for (const bool on : {false, true, true, false}) {
        dispatchCommand(scene, on ? CMD_GRAVITY_ON : CMD_GRAVITY_OFF);
        EXPECT_EQ(physics.isGravityOn(), on);
    }
}

// The radio mark follows the klots' colours: a palette chosen, a Reset that spawns in the
// basic colours, a Load of a scene in another palette.
TEST_F(Commands, MenuMarksThePaletteOfTheKlots) {
    for (uint32_t id : {1000u, 1001u, 1002u, 1003u}) {
        EXPECT_EQ(menuItem(id)->mark, MenuMark::Radio);
    }
    EXPECT_EQ(checkedItems(), std::vector<uint32_t>{}) << "no klots, no palette";
    addRow(2, 100, 100);
    EXPECT_EQ(checkedItems(), std::vector<uint32_t>{CMD_BASIC_COLORS});
    dispatchCommand(scene, CMD_AMETHYST);
    EXPECT_EQ(checkedItems(), std::vector<uint32_t>{CMD_AMETHYST});

    headless.yesNoAnswers.push_back(true);
    dispatchCommand(scene, CMD_RESET);
    EXPECT_EQ(checkedItems(), std::vector<uint32_t>{CMD_BASIC_COLORS});

    const std::wstring path = file("peridot.klot");
    { std::ofstream(std::filesystem::path(path)) << "~g 0\n~d 0\n0 100 100 1868609 \n-1\n"; }
    headless.openFileAnswers.push_back(path);
    dispatchCommand(scene, CMD_LOAD);
    EXPECT_EQ(checkedItems(), std::vector<uint32_t>{CMD_PERIDOT});
}

// The check mark says what the system holds; the item writes or removes the entry, and says
// so when the system refuses, leaving the mark as it was.
TEST_F(Commands, StartWithTheDesktopFollowsTheEntry) {
    const std::optional<MenuItem> item = menuItem(CMD_START_WITH_DESKTOP);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->mark, MenuMark::Check);
    EXPECT_EQ(item->label, std::wstring(START_WITH_DESKTOP_LABEL));
    EXPECT_FALSE(item->checked);

    dispatchCommand(scene, CMD_START_WITH_DESKTOP);
    EXPECT_TRUE(headless.startEntry);
    EXPECT_TRUE(menuItem(CMD_START_WITH_DESKTOP)->checked);
    dispatchCommand(scene, CMD_START_WITH_DESKTOP);
    EXPECT_FALSE(headless.startEntry);
    EXPECT_FALSE(menuItem(CMD_START_WITH_DESKTOP)->checked);
    EXPECT_TRUE(headless.messages.empty());

    for (bool entry : {false, true}) {
        headless.startEntry = entry;
        headless.startEntryChangeable = false;
        headless.messages.clear();
        dispatchCommand(scene, CMD_START_WITH_DESKTOP);
        EXPECT_EQ(menuItem(CMD_START_WITH_DESKTOP)->checked, entry);
        ASSERT_EQ(headless.messages.size(), 1u) << entry;
        EXPECT_EQ(headless.messages[0].caption, START_WITH_DESKTOP_LABEL);
    }

    // A program the desktop could not start is not set to start with it, and the box says
    // why; an entry there is still removed.
    headless.startEntryChangeable = true;
    headless.startRefusal = L"Klotterin cannot start with the desktop from here";
    for (bool entry : {false, true}) {
        headless.startEntry = entry;
        headless.messages.clear();
        dispatchCommand(scene, CMD_START_WITH_DESKTOP);
        EXPECT_FALSE(headless.startEntry);
        ASSERT_EQ(headless.messages.size(), entry ? 0u : 1u);
        if (!entry) {
            EXPECT_EQ(headless.messages[0].text, *headless.startRefusal);
        }
    }
}

TEST_F(Commands, ThumbnailButtonTogglesGravity) {
    dispatchCommand(scene, CMD_THUMB_GRAVITY);
    EXPECT_EQ(physics.world->GetGravity(), b2Vec2(0.0f, -10.0f));
    dispatchCommand(scene, CMD_THUMB_GRAVITY);
    EXPECT_EQ(physics.world->GetGravity(), b2Vec2(0.0f, 0.0f));
    EXPECT_TRUE(headless.messages.empty());
}

TEST_F(Commands, UnknownCommandsShowTheirNumber) {
    // A menu id with a high word set is no menu command.
    for (uint32_t id : {1013u, 1000u | (1u << 16)}) {
        headless.messages.clear();
        dispatchCommand(scene, id);
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_EQ(headless.messages[0].text, L"You pressed option:" + std::to_wstring(id));
        EXPECT_EQ(headless.messages[0].caption, L"Klotterin Alert");
    }
    EXPECT_TRUE(store.klots.empty());
}

TEST_F(Commands, ExitEndsTheLoop) {
    dispatchCommand(scene, CMD_EXIT);
    EXPECT_FALSE(scene.running());
}

TEST_F(Commands, ResetAsksAndOnlyYesRespawns) {
    addRow(2, 100, 100);
    dispatchCommand(scene, CMD_RESET);
    ASSERT_EQ(headless.questions.size(), 1u);
    EXPECT_EQ(headless.questions[0].caption, L"Reset Your Klots?");
    EXPECT_EQ(store.klots.size(), 2u) << "No changes nothing";

    headless.yesNoAnswers.push_back(true);
    const int presented = headless.framesPresented;
    dispatchCommand(scene, CMD_RESET);
    EXPECT_GE(store.klots.size(), 100u);
    EXPECT_EQ(headless.framesPresented, presented + 1);
}

TEST_F(Commands, SaveAsksBeforeOverwritingAndLoadRestores) {
    addRow(2, 100, 100);
    const std::wstring path = file("mine.klot");
    { std::ofstream(std::filesystem::path(path)) << "old"; }

    headless.saveFileAnswers.push_back(path);
    dispatchCommand(scene, CMD_SAVE);
    ASSERT_EQ(headless.questions.size(), 1u);
    EXPECT_EQ(headless.questions[0].caption, L"Overwrite Save File?");
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(path)), 3u) << "No writes nothing";

    headless.saveFileAnswers.push_back(path);
    headless.yesNoAnswers.push_back(true);
    dispatchCommand(scene, CMD_SAVE);
    EXPECT_GT(std::filesystem::file_size(std::filesystem::path(path)), 3u);

    store.clear();
    headless.openFileAnswers.push_back(path);
    const int presented = headless.framesPresented;
    dispatchCommand(scene, CMD_LOAD);
    ASSERT_EQ(store.klots.size(), 2u);
    EXPECT_EQ(store.klots[1]->left, store.klots[0].get());
    EXPECT_EQ(headless.framesPresented, presented + 1);
}

// Both dialogs open where the scene's file is, with its name filled in.
TEST_F(Commands, FileDialogsOpenOnTheScenesFile) {
    savePath() = file("gamestate.klot");
    dispatchCommand(scene, CMD_SAVE);
    dispatchCommand(scene, CMD_LOAD);
    EXPECT_EQ(headless.dialogFiles, (std::vector<std::wstring>{savePath(), savePath()}));
}

// Only a file that holds a scene replaces the one shown; for any other the scene and the
// switches stay, and a box names the file and says why.
TEST_F(Commands, LoadReplacesTheSceneOnlyWithAScene) {
    std::string tooMany = "~g 0\n";
    for (size_t i = 0; i <= MAX_SAVED_KLOTS; ++i) {
        tooMany += "0 10 10 1 \n";
    }
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no file
        const wchar_t* says;               // null: loaded
        size_t klots;
    };
    const Case cases[] = {
        {"garbage", "Lorem ipsum dolor sit amet, co\n", L"holds no scene.", 0},
        {"an empty file", "", L"holds no scene.", 0},
        {"a missing file", std::nullopt, L"cannot be opened. No such file or directory.", 0},
        {"too many klots", tooMany, L"holds more than 3000 klots, more than Klotterin can move.",
         0},
        {"a scene", "~g 0\n~d 1\n0 100 100 1 \n1 115 100 1 \n-1\n", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.clear();
        const std::vector<Klot*> before = addRow(3, 100, 100);
        physics.setGravity(GRAVITY_ON);
        renderer.setDebugOverlay(false);
        headless.messages.clear();
        const std::wstring path = file("chosen.klot");
        std::filesystem::remove(std::filesystem::path(path));
        if (c.bytes) {
            std::ofstream(std::filesystem::path(path), std::ios::binary) << *c.bytes;
        }
        headless.openFileAnswers.push_back(path);
        const int presented = headless.framesPresented;
        dispatchCommand(scene, CMD_LOAD);
        if (c.says == nullptr) {
            EXPECT_EQ(store.klots.size(), c.klots);
            EXPECT_FALSE(physics.isGravityOn());
            EXPECT_TRUE(renderer.debugOverlayOn());
            EXPECT_TRUE(headless.messages.empty());
            EXPECT_EQ(headless.framesPresented, presented + 1);
            continue;
        }
        ASSERT_EQ(store.klots.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(store.klots[i].get(), before[i]);
        }
        EXPECT_TRUE(physics.isGravityOn());
        EXPECT_FALSE(renderer.debugOverlayOn());
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_EQ(headless.messages[0].caption, L"Load Failed");
        EXPECT_EQ(headless.messages[0].text,
                  L"The file\n" + path + L"\n" + c.says + L"\nThe scene is left as it was.");
    }
}

// A file read only in part replaces the scene only when the user says so, told how much read
// and what was wrong; No keeps the scene and the switches.
TEST_F(Commands, LoadOfAFileReadInPartAsksFirst) {
    const std::wstring path = file("damaged.klot");
    std::ofstream(std::filesystem::path(path), std::ios::binary)
        << "~g 0\n~d 1\n0 100 100 1 \n1 115 100 1 \n2 200 200 x\n-1\n0 1 -1 -1 -1\n";
    const std::wstring question = L"The file\n" + path +
                                  L"\ncould be read only in part: 2 klots and 0 links read, then "
                                  L"line 5 holds text that is not a number.\nReplace the scene "
                                  L"with what was read?";
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        store.clear();
        const std::vector<Klot*> before = addRow(3, 100, 300);
        physics.setGravity(GRAVITY_ON);
        scene.setDebugOverlay(false);
        headless.questions.clear();
        headless.openFileAnswers.push_back(path);
        headless.yesNoAnswers.push_back(yes);
        dispatchCommand(scene, CMD_LOAD);
        ASSERT_EQ(headless.questions.size(), 1u);
        EXPECT_EQ(headless.questions[0].caption, L"Load Part of a File?");
        EXPECT_EQ(headless.questions[0].text, question);
        EXPECT_TRUE(headless.messages.empty());
        if (yes) {
            ASSERT_EQ(store.klots.size(), 2u);
            EXPECT_EQ(store.klots[0]->pos, (PixelPoint{100, 100}));
            EXPECT_FALSE(physics.isGravityOn());
            EXPECT_TRUE(scene.debugOverlayOn());
        } else {
            ASSERT_EQ(store.klots.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(store.klots[i].get(), before[i]);
            }
            EXPECT_TRUE(physics.isGravityOn());
            EXPECT_FALSE(scene.debugOverlayOn());
        }
    }
}

TEST_F(Commands, ASaveThatFailsSaysWhy) {
    addRow(2, 100, 100);
    const std::wstring path = file("missing folder/mine.klot");
    headless.saveFileAnswers.push_back(path);
    dispatchCommand(scene, CMD_SAVE);
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].caption, L"Save Failed");
    EXPECT_EQ(headless.messages[0].text,
              L"The scene could not be saved to\n" + path + L"\nNo such file or directory.");
}

// Esc ends the program from inside a box or dialog, which then answers as its system sees fit
// (under Wine a file dialog "chooses" an empty name, a box its default button): whatever
// the answer, the command does nothing.
TEST_F(Commands, EscWhileABoxOrDialogIsOpenCancelsTheCommand) {
    { std::ofstream(std::filesystem::path(file("other.klot"))) << "0 500 500 7 \n-1\n"; }
    { std::ofstream(std::filesystem::path(file("mine.klot"))) << "old"; }
    struct Case {
        const char* name;
        uint32_t command;
        // The box or dialog of the command in which Esc is pressed, counted from 1.
        int escIn;
        std::wstring chosenFile;
    };
    const Case cases[] = {
        {"Reset's question", CMD_RESET, 1, L""},
        {"the Save dialog", CMD_SAVE, 1, file("new.klot")},
        {"the overwrite question", CMD_SAVE, 2, file("mine.klot")},
        {"the Load dialog", CMD_LOAD, 1, file("other.klot")},
        {"the Load dialog naming nothing", CMD_LOAD, 1, L""},
    };
    const std::vector<std::string> files = folderFiles();
    for (const Case& c : cases) {
        freshCore();
        addRow(2, 100, 100);
        headless.saveFileAnswers.push_back(c.chosenFile);
        headless.openFileAnswers.push_back(c.chosenFile);
        headless.yesNoAnswers.push_back(true);
        int opened = 0;
        headless.whileOpen = [&] {
            if (++opened == c.escIn) {
                scene.quit();
            }
        };
        dispatchCommand(scene, c.command);
        EXPECT_EQ(opened, c.escIn) << c.name;
        ASSERT_EQ(store.klots.size(), 2u) << c.name;
        EXPECT_EQ(store.klots[0]->pos, (PixelPoint{100, 100})) << c.name;
        EXPECT_EQ(store.klots[1]->left, store.klots[0].get()) << c.name;
        EXPECT_EQ(headless.framesPresented, 0) << c.name;
        EXPECT_EQ(folderFiles(), files) << c.name;
    }
}

TEST_F(Commands, CancelledDialogsDoNothing) {
    addRow(2, 100, 100);
    dispatchCommand(scene, CMD_SAVE);
    dispatchCommand(scene, CMD_LOAD);
    EXPECT_EQ(store.klots.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace

namespace {

// A command from outside the menu asks nothing and shows nothing: its outcome is returned.
TEST_F(Commands, CommandsFromOutsideTheMenuAskNothingAndSayWhyNot) {
    const std::wstring existing = file("mine.klot");
    { std::ofstream(std::filesystem::path(existing)) << "old"; }
    const std::wstring scene2 = file("two.klot");
    { std::ofstream(std::filesystem::path(scene2)) << "~g 1\n0 100 100 1 \n1 115 100 1 \n-1\n"; }
    const std::wstring damaged = file("damaged.klot");
    { std::ofstream(std::filesystem::path(damaged)) << "~g 0\n0 100 100 1 \n2 200 200 x\n-1\n"; }
    const std::wstring missing = file("missing folder/x.klot");
    struct Case {
        uint32_t id;
        std::wstring file;
        std::optional<std::wstring> failure;
        size_t klots;
    } cases[] = {
        {CMD_RESET, L"", std::nullopt, 100},
        {CMD_SAVE, existing, std::nullopt, 3},
        {CMD_SAVE, missing,
         L"The scene could not be saved to\n" + missing + L"\nNo such file or directory.", 3},
        {CMD_LOAD, scene2, std::nullopt, 2},
        {CMD_LOAD, missing,
         L"The file\n" + missing +
             L"\ncannot be opened. No such file or directory.\nThe scene is "
             L"left as it was.",
         3},
        {CMD_LOAD, damaged,
         L"The file\n" + damaged +
             L"\ncould be read only in part: 1 klot and 0 links read, then "
             L"line 3 holds text that is not a number.\nThe scene is left as "
             L"it was; Load in the menu can take what was read.",
         3},
        {1013, L"", L"You pressed option:1013", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << toUtf8(c.file));
        store.clear();
        addRow(3, 100, 300);
        EXPECT_EQ(dispatchCommand(scene, c.id, c.file), c.failure);
        EXPECT_GE(store.klots.size(), c.klots);
        EXPECT_LE(store.klots.size(), c.klots == 100 ? 1000u : c.klots);
        EXPECT_TRUE(headless.questions.empty());
        EXPECT_TRUE(headless.messages.empty());
    }
    std::error_code error;
    const std::optional<SceneData> saved = readSaveFileAt(existing, error);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->klots.size(), 3u) << "Save overwrites the file named without a question";
}

TEST_F(Commands, ASecondStartIsToldByTheCopyThatRuns) {
    EXPECT_EQ(dispatchCommand(scene, CMD_SECOND_START, L""), std::nullopt);
    ASSERT_EQ(headless.notices.size(), 1u);
    EXPECT_EQ(headless.notices[0].text, ALREADY_RUNNING_NOTICE.text);
}

}  // namespace
