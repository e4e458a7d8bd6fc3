#include "persist/save_file.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "persist/file_access.h"
#include "physics/physics_world.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

namespace fs = std::filesystem;

namespace {

constexpr uint32_t RED = 1779908;

const std::string TWO_KLOT_ROW =
    "~g 1\r\n~d 0\r\n0 115 900 1779908 \r\n1 100 900 1779908 \r\n-1\r\n0 1 -1 -1 -1\r\n"
    "1 -1 -1 0 -1\r\n";

std::string readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Neighbours by store index: -1 for none, ? for a klot outside the store.
class NeighbourNames {
public:
    explicit NeighbourNames(const KlotStore& store) {
        for (size_t i = 0; i < store.klots.size(); ++i) {
            index_[store.klots[i].get()] = i;
        }
    }
    std::string operator()(const Klot* n) const {
        if (n == nullptr) {
            return "-1";
        }
        auto found = index_.find(n);
        return found == index_.end() ? "?" : std::to_string(found->second);
    }
    std::string links(const Klot& k) const {
        const NeighbourNames& name = *this;
        return name(k.left) + " " + name(k.above) + " " + name(k.right) + " " + name(k.below);
    }

private:
    std::unordered_map<const Klot*, size_t> index_;
};

class SaveFile : public ::testing::Test, protected SceneParts {
protected:
    void SetUp() override {
        freshCore();
        headless.knownFolder = folder.wstring();
    }
    void TearDown() override { store.clear(); }

    void loadText(const std::string& text) {
        store.clear();
        read(std::string_view(text));
    }

    // Every klot as "x y colour left above right below;": an account of the scene that does
    // not go through the writer.
    std::string describeStore() const {
        const NeighbourNames names(store);
        std::string text;
        for (const auto& k : store.klots) {
            text += std::to_string(k->pos.x) + " " + std::to_string(k->pos.y) + " " +
                    std::to_string(k->color) + " " + names.links(*k) + ";";
        }
        return text;
    }

    // Only the links, as "left above right below|" for every klot.
    std::string describeLinks() const {
        const NeighbourNames names(store);
        std::string text;
        for (const auto& k : store.klots) {
            text += names.links(*k) + "|";
        }
        return text;
    }

    // What a file may make of the link graph: whatever it held, every walk ends, and bodies
    // can be built for every assembly.
    void expectSoundGraph() {
        EXPECT_TRUE(linksSymmetric());
        for (const auto& k : store.klots) {
            k->layoutDraw(k->pos.x, k->pos.y);
            k->canDetachBelow();
            k->canDetachAbove();
            assemblyOf(k.get());
        }
        store.update();
        for (const auto& k : store.klots) {
            EXPECT_TRUE(k->hasBody());
        }
    }

    TempFolder folder{"klotterin-save-"};
};

TEST_F(SaveFile, EmptyStoreWritesThreeLinesAndMakesTheSaveFolder) {
    // The save folder is fixed at start.
    scene.start();
    store.clear();
    physics.setGravity(GRAVITY_ON);
    physics.setDebugDraw(false);
    const fs::path file = folder / "empty.klot";
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    EXPECT_EQ(readBytes(file), "~g 1\r\n~d 0\r\n-1\r\n");
    EXPECT_TRUE(fs::is_directory(folder / "Klotterin"));
}

TEST_F(SaveFile, TwoKlotRowIsWrittenByteForByte) {
    physics.setGravity(GRAVITY_ON);
    Klot* right = store.add(Klot::create(115, 900, RED));
    Klot* left = store.add(Klot::create(100, 900, RED));
    right->linkLeft(left, false);
    const fs::path file = folder / "row.klot";
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    EXPECT_EQ(readBytes(file), TWO_KLOT_ROW);
}

TEST_F(SaveFile, SpawnedAndJoinedSceneSurvivesARoundTrip) {
    store.spawn();
    addGrid(3, 4, 300, 200, 3132917);
    for (int i = 0; i < 30; ++i) {
        store.update();
        physics.step(1.0f / 60.0f);
    }
    store.update();
    physics.setGravity(0.0f);
    physics.setDebugDraw(true);
    const std::string before = describeStore();
    const fs::path file = folder / "scene.klot";
    ASSERT_TRUE(scene.saveTo(file.wstring()));

    store.clear();
    physics.setGravity(GRAVITY_ON);
    physics.setDebugDraw(false);
    ASSERT_TRUE(load(file.wstring()));
    EXPECT_EQ(describeStore(), before);
    EXPECT_FALSE(physics.isGravityOn());
    EXPECT_TRUE(physics.isDebugDrawOn());
    for (const auto& k : store.klots) {
        EXPECT_EQ(k->drawPos, k->pos);
        EXPECT_FALSE(k->hasBody());
    }
    const fs::path again = folder / "again.klot";
    ASSERT_TRUE(scene.saveTo(again.wstring()));
    EXPECT_EQ(readBytes(again), readBytes(file));
    store.update();
    for (const auto& k : store.klots) {
        EXPECT_TRUE(k->hasBody());
    }
}

TEST_F(SaveFile, HeaderLinesSetTheSwitchesAndStopAtAnUnreadableNumber) {
    struct Case {
        const char* text;
        bool gravityBefore, debugBefore;
        bool gravityAfter, debugAfter;
        size_t klots;
    };
    const Case cases[] = {
        {"~g 5\r\n~d 0\r\n-1\r\n", false, true, true, false, 0},
        {"~g 0\n~d 1\n-1\n", true, false, false, true, 0},
        {"0 1 2 3 \n-1\n", true, true, true, true, 1},
        {"~x 3\n~g\n 7 and the rest\n~d 1\n-1\n", false, false, true, true, 0},
        {"~g 1\n\n~d 1\n0 1 2 3\n", false, false, true, false, 0},
        {"~g x\n~d 1\n0 1 2 3\n", true, false, true, false, 0},
        {"~g 99999999999\n~d 1\n", false, false, false, false, 0},
        {"~d", false, false, false, false, 0},
        {" ~g 1\n0 1 2 3\n", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        physics.setGravity(c.gravityBefore ? GRAVITY_ON : 0.0f);
        physics.setDebugDraw(c.debugBefore);
        loadText(c.text);
        EXPECT_EQ(physics.isGravityOn(), c.gravityAfter) << c.text;
        EXPECT_EQ(physics.isDebugDrawOn(), c.debugAfter) << c.text;
        EXPECT_EQ(store.klots.size(), c.klots) << c.text;
    }
}

// A load empties the store before it reads, so a palette header has nothing to recolour: the
// reader passes over it, and every klot keeps its colour.
TEST_F(SaveFile, PaletteHeaderLeavesEveryColourAsItWas) {
    Klot* earlier = store.add(Klot::create(10, 10, RED));
    const int framesBefore = headless.framesPresented;
    read(std::string_view("~c 1001\n0 100 100 1779908 \n-1\n"));
    ASSERT_EQ(store.klots.size(), 2u);
    EXPECT_EQ(earlier->color, RED);
    EXPECT_EQ(store.klots[1]->color, RED);
    EXPECT_EQ(headless.framesPresented, framesBefore);
}

TEST_F(SaveFile, OtherLayoutsOfTheSameSceneLoadTheSame) {
    loadText(TWO_KLOT_ROW);
    const std::string expected = describeStore();
    ASSERT_EQ(expected, "115 900 1779908 1 -1 -1 -1;100 900 1779908 -1 -1 0 -1;");
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"bare line feeds",
         "~g 1\n~d 0\n0 115 900 1779908 \n1 100 900 1779908 \n-1\n0 1 -1 -1 -1\n1 -1 -1 0 -1\n"},
        {"all numbers on one line",
         "~g 1\n~d 0\n0 115 900 1779908 1 100 900 1779908 -1 0 1 -1 -1 -1 1 -1 -1 0 -1"},
        {"numbers split across lines",
         "~g 1\r\n~d 0\r\n0\r\n115\t900\r\n\r\n1779908 1 100 900 1779908 -1 0 1 -1 -1 -1"},
        {"link on one klot's line only",
         "0 115 900 1779908 \n1 100 900 1779908 \n-1\n1 -1 -1 0 -1\n"},
        {"klot numbers that are not positions",
         "7 115 900 1779908 \n+3 100 900 1779908 \n-5\n0 1 -1 -1 -1\n"},
    };
    for (const Case& c : cases) {
        loadText(c.text);
        EXPECT_EQ(describeStore(), expected) << c.name;
        EXPECT_TRUE(linksSymmetric()) << c.name;
    }
}

TEST_F(SaveFile, DamagedTextKeepsWhatWasReadBeforeIt) {
    struct Case {
        const char* name;
        std::string text;
        std::string scene;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"only the separator", "-1\r\n", ""},
        {"klot line cut short", "0 115 900", ""},
        {"colour not a number", "0 1 2 3 \n1 4 5 x6\n", "1 2 3 -1 -1 -1 -1;"},
        {"words after the klots", "0 1 2 3 \nhello\n-1\n", "1 2 3 -1 -1 -1 -1;"},
        {"link line cut short", "0 1 2 3 \n1 4 5 6 \n-1\n0 1 -1 -1",
         "1 2 3 -1 -1 -1 -1;4 5 6 -1 -1 -1 -1;"},
        {"nul bytes", std::string("0 1 2 3 \n\0\0-1\n", 14), "1 2 3 -1 -1 -1 -1;"},
        {"index past 32 bits", "2147483648 1 2 3 \n-1\n", ""},
        {"lowest index ends the section", "-2147483648 0 1 2 3\n", ""},
        {"colour past 32 bits", "0 1 2 4294967296 \n", ""},
        {"largest colour", "0 1 2 4294967295 \n-1\n", "1 2 4294967295 -1 -1 -1 -1;"},
        {"negative colour", "0 1 2 -5 \n-1\n", ""},
        {"position past the limit", "0 1000000001 2 3 \n-1\n", ""},
        {"positions at the limit", "0 1000000000 -1000000000 3 \n-1\n",
         "1000000000 -1000000000 3 -1 -1 -1 -1;"},
        {"thousands of zeros", "0 " + std::string(5000, '0') + "7 2 3 \n-1\n",
         "7 2 3 -1 -1 -1 -1;"},
        {"link number past 32 bits",
         "0 1 2 3 \n1 4 5 6 \n-1\n0 4294967297 -1 -1 -1\n1 -1 -1 0 -1\n",
         "1 2 3 -1 -1 -1 -1;4 5 6 -1 -1 -1 -1;"},
    };
    for (const Case& c : cases) {
        loadText(c.text);
        EXPECT_EQ(describeStore(), c.scene) << c.name;
    }
}

TEST_F(SaveFile, LinksThatDoNotFitAreSkippedAndHonestOnesKept) {
    const std::string fourKlots = "0 100 100 1 \n1 85 100 2 \n2 70 100 3 \n3 100 82 4 \n-1\n";
    struct Case {
        const char* name;
        const char* links;
        const char* links0to3;  // left above right below of klots 0 to 3
    };
    const Case cases[] = {
        {"honest links listed on both lines",
         "0 1 3 -1 -1\n1 2 -1 0 -1\n2 -1 -1 1 -1\n3 -1 -1 -1 0\n",
         "1 3 -1 -1|2 -1 0 -1|-1 -1 1 -1|-1 -1 -1 0|"},
        {"neighbours that are no klot, the rest of the line kept",
         "0 4 -1 1 2147483647\n1 -1 -1 -1 -1\n", "-1 -1 1 -1|0 -1 -1 -1|-1 -1 -1 -1|-1 -1 -1 -1|"},
        {"lines of no klot, later lines still read",
         "-1 0 1 2 3\n4 0 1 2 3\n2147483647 0 1 2 3\n0 1 -1 -1 -1\n",
         "1 -1 -1 -1|-1 -1 0 -1|-1 -1 -1 -1|-1 -1 -1 -1|"},
        {"a klot its own neighbour", "0 0 0 0 0\n",
         "-1 -1 -1 -1|-1 -1 -1 -1|-1 -1 -1 -1|-1 -1 -1 -1|"},
        {"two klots each the other's left neighbour", "0 1 -1 -1 -1\n1 0 -1 -1 -1\n",
         "1 -1 -1 -1|-1 -1 0 -1|-1 -1 -1 -1|-1 -1 -1 -1|"},
        {"two klots joined on two sides", "0 1 1 -1 1\n",
         "1 -1 -1 -1|-1 -1 0 -1|-1 -1 -1 -1|-1 -1 -1 -1|"},
        {"two claims on one side, the first wins", "0 1 -1 -1 -1\n2 1 -1 -1 -1\n0 2 -1 -1 -1\n",
         "1 -1 -1 -1|-1 -1 0 -1|-1 -1 -1 -1|-1 -1 -1 -1|"},
        {"a loop that does not close on the grid", "0 1 -1 2 -1\n1 2 -1 -1 -1\n3 -1 2 -1 2\n",
         "1 -1 2 -1|2 -1 0 -1|0 -1 1 3|-1 2 -1 -1|"},
    };
    for (const Case& c : cases) {
        loadText(fourKlots + c.links);
        EXPECT_EQ(describeLinks(), c.links0to3) << c.name;
        SCOPED_TRACE(c.name);
        expectSoundGraph();
    }
}

TEST_F(SaveFile, AFarLinkIsKeptAndTheLayoutPutsItOnTheGrid) {
    loadText("0 100 100 1779908 \n1 1500 800 1779908 \n-1\n0 1 -1 -1 -1\n1 -1 -1 0 -1\n");
    ASSERT_EQ(store.klots[0]->left, store.klots[1].get());
    ASSERT_EQ(store.klots[1]->right, store.klots[0].get());
    store.update();
    EXPECT_EQ(store.klots[0]->body, store.klots[1]->body);
    EXPECT_EQ(store.klots[1]->drawPos, (PixelPoint{85, 100}));
}

TEST_F(SaveFile, ReadingStopsAtTheLimits) {
    const std::string threeKlots = "0 1 1 1 \n1 2 2 2 \n2 3 3 3 \n-1\n0 1 -1 -1 -1\n1 -1 -1 0 -1\n";
    const auto readWithin = [&](const SaveReadLimits& limits) {
        applySceneData(readSaveFile(threeKlots, limits), store, physics);
    };
    readWithin({3, 1000});
    EXPECT_EQ(store.klots.size(), 3u);
    EXPECT_EQ(store.klots[0]->left, store.klots[1].get());

    store.clear();
    readWithin({2, 1000});
    EXPECT_EQ(describeStore(), "1 1 1 -1 -1 -1 -1;2 2 2 -1 -1 -1 -1;");

    // Cut right after the colour of the third klot, then one byte earlier.
    store.clear();
    readWithin({10, 25});
    EXPECT_EQ(describeStore(), "1 1 1 -1 -1 -1 -1;2 2 2 -1 -1 -1 -1;3 3 3 -1 -1 -1 -1;");
    store.clear();
    readWithin({10, 24});
    EXPECT_EQ(store.klots.size(), 2u);
}

TEST_F(SaveFile, LoadReportsOnlyWhetherTheFileOpened) {
    physics.setGravity(GRAVITY_ON);
    physics.setDebugDraw(true);
    EXPECT_FALSE(load((folder / "missing.klot").wstring()));
    EXPECT_FALSE(load(folder.wstring()));
    EXPECT_TRUE(physics.isGravityOn());
    EXPECT_TRUE(physics.isDebugDrawOn());

    writeBytes(folder / "separator.klot", "-1");
    EXPECT_TRUE(load((folder / "separator.klot").wstring()));
    EXPECT_TRUE(store.klots.empty());

    const fs::path named = folder / u8"k\u00e4se \u6a21.klot";
    writeBytes(named, "0 5 6 7 \n");
    std::wstring wideName = folder.wstring() + L"/k\u00e4se \u6a21.klot";
    EXPECT_TRUE(load(wideName));
    EXPECT_EQ(describeStore(), "5 6 7 -1 -1 -1 -1;");
}

TEST_F(SaveFile, ASaveReplacesTheWholeFileOrNothing) {
    const fs::path file = folder / "scene.klot";
    writeBytes(file, std::string(100000, 'x'));
    store.add(Klot::create(1, 2, 3));
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    EXPECT_EQ(readBytes(file), "~g 0\r\n~d 0\r\n0 1 2 3 \r\n-1\r\n0 -1 -1 -1 -1\r\n");
    EXPECT_FALSE(fs::exists(temporaryFor(file)));

    const std::string saved = readBytes(file);
    EXPECT_FALSE(scene.saveTo((folder / "no such folder" / "scene.klot").wstring()));
    EXPECT_FALSE(scene.saveTo(folder.wstring()));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(readBytes(file), saved);
}

#ifndef _WIN32
// A file-size limit makes the write of the new file fail part way, as a full disk would;
// with SIGXFSZ at its default the process is killed in the middle of the write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

TEST_F(SaveFile, AWriteThatFailsLeavesThePreviousFile) {
    const fs::path file = folder / "scene.klot";
    addRow(5, 100, 100);
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    const std::string previous = readBytes(file);
    store.spawn();

    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    bool saved = true;
    {
        FileSizeLimit limit(previous.size() + 100);
        saved = scene.saveTo(file.wstring());
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readBytes(file), previous);
    EXPECT_FALSE(fs::exists(temporaryFor(file)));
}

TEST_F(SaveFile, ASaveKilledMidwayLeavesThePreviousFile) {
    const fs::path file = folder / "scene.klot";
    addRow(5, 100, 100);
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    const std::string previous = readBytes(file);
    store.spawn();

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        FileSizeLimit limit(previous.size() + 100);
        scene.saveTo(file.wstring());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    EXPECT_EQ(readBytes(file), previous);

    // The next save is not hindered by what the killed one left behind.
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    EXPECT_EQ(readBytes(file), formatSaveFile(store, physics));
    EXPECT_FALSE(fs::exists(temporaryFor(file)));
}
#endif

}  // namespace
