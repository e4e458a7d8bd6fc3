/*
 * Exercises the text save format of klot scenes in both directions: writing bytes, reading
 * well-formed and damaged text, and replacing files on disk when a save succeeds, fails or is
 * killed. The fixture builds a fresh core for each test and points the platform's known folder at
 * a temporary one. Tests put klots in the shared store or parse a text, then compare a description
 * of the store that bypasses the writer, so a mistake shared by reader and writer would still
 * show. Reading text or applying parsed data adds to the store, so tests that reuse it clear it
 * between readings.
 */
#include "persist/save_file.h"
#include "app/scene_file.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/palettes.h"
#include "klots/spawning.h"
#include "persist/file_access.h"
#include "physics/physics_world.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/files.h"
#include "tests/support/scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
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

constexpr uint32_t RED = BASIC_RED;

const std::string TWO_KLOT_ROW =
    "~g 1\r\n~d 0\r\n0 115 900 1779908 \r\n1 100 900 1779908 \r\n-1\r\n0 1 -1 -1 -1\r\n"
    "1 -1 -1 0 -1\r\n";

// Neighbours by store index: -1 for none, ? for a klot outside the store.
class NeighbourNames {
public:
    // The map is a snapshot of the store's order. Build a new one after klots are added or
    // removed, or the indices go stale.
    explicit NeighbourNames(const KlotStore& store) {
        for (size_t i = 0; i < store.klots.size(); ++i) {
            index_[store.klots[i].get()] = i;
        }
    }
    std::string operator()(const Klot* n) const {
        if (n == nullptr) {
            return "-1";
        }
        // The lookup compares addresses and does not dereference the pointer, so a link to a klot
        // outside the store comes out as "?" instead of being followed.
        auto found = index_.find(n);
        return found == index_.end() ? "?" : std::to_string(found->second);
    }
    // The order matches that of a link line in the file, so expected strings can be compared with
    // the saved text by eye.
    std::string links(const Klot& k) const {
        const NeighbourNames& name = *this;
        return name(k.left) + " " + name(k.above) + " " + name(k.right) + " " + name(k.below);
    }

private:
    std::unordered_map<const Klot*, size_t> index_;
};

// Tests reach the store, physics, renderer, headless platform and scene through the inherited
// support class. Some declare a local SceneData also called scene, which hides the inherited one
// that saveTo is called on.
class SaveFile : public ::testing::Test, protected TestScene {
protected:
    void SetUp() override {
        freshCore();
        headless.knownFolder = folder.wstring();
    }
    void TearDown() override { store.clear(); }

    // Clearing comes first because read adds to whatever the store holds; without it, klots of an
    // earlier case would appear in the next description.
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
        // The results of the walks below are dropped on purpose: what is tested is that they
        // return at all, since a walk that circled a ring of links would hang the test here.
        // Symmetry is checked first, and update then has to give each klot a body.
        EXPECT_TRUE(linksSymmetric());
        for (const auto& k : store.klots) {
            layoutDraw(k.get(), k->pos.x, k->pos.y);
            canDetachBelow(k.get());
            canDetachAbove(k.get());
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
    scene.start(desktop);
    // Starting the scene may leave klots behind, and the expected text has no klot lines, so the
    // store is emptied and both switches are set by hand before saving.
    store.clear();
    physics.setGravity(GRAVITY_ON);
    renderer.setDebugOverlay(false);
    const fs::path file = folder / "empty.klot";
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    EXPECT_EQ(readBytes(file), "~g 1\r\n~d 0\r\n-1\r\n");
    EXPECT_TRUE(fs::is_directory(folder / "Klotterin"));
}

TEST_F(SaveFile, TwoKlotRowIsWrittenByteForByte) {
    physics.setGravity(GRAVITY_ON);
    // The right klot is added first and so becomes number 0. The file follows store order, not
    // position on screen, which is why the line with x 115 precedes the one with x 100.
    Klot* right = store.add(Klot::create(115, 900, RED));
    Klot* left = store.add(Klot::create(100, 900, RED));
    linkLeft(right, left, false);
    const fs::path file = folder / "row.klot";
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    EXPECT_EQ(readBytes(file), TWO_KLOT_ROW);
}

TEST_F(SaveFile, SpawnedAndJoinedSceneSurvivesARoundTrip) {
    spawn(store);
    addGrid(3, 4, 300, 200, BASIC_YELLOW);
    runPasses(30);
    store.update();
    // Gravity off and overlay on are saved, then both are set the other way before the load. The
    // later checks can therefore pass only if the file itself set the switches.
    physics.setGravity(0.0f);
    renderer.setDebugOverlay(true);
    const std::string before = describeStore();
    const fs::path file = folder / "scene.klot";
    ASSERT_TRUE(scene.saveTo(file.wstring()));

    store.clear();
    physics.setGravity(GRAVITY_ON);
    renderer.setDebugOverlay(false);
    ASSERT_TRUE(load(file.wstring()));
    EXPECT_EQ(describeStore(), before);
    EXPECT_FALSE(physics.isGravityOn());
    EXPECT_TRUE(renderer.debugOverlayOn());
    // Loading places klots but builds no bodies; drawPos starts equal to pos, and the bodies
    // appear at the next update, as the last loop checks.
    for (const auto& k : store.klots) {
        EXPECT_EQ(k->drawPos, k->pos);
        EXPECT_FALSE(k->hasBody());
    }
    // Saving the loaded scene again must give identical bytes, which also covers klot order and
    // link numbering.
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
    // A nonzero number turns a switch on and a file without a header leaves both alone. An unknown
    // header is passed over, a number may stand on the line after its name, and the rest of that
    // line is ignored. A header is not taken after an empty line or with a blank before it: in the
    // fifth case "~g 1" takes effect, but "~d 1" then stops the reading and the klot after it is
    // lost. The same happens at "x" or at 99999999999, which does not fit.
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
        renderer.setDebugOverlay(c.debugBefore);
        loadText(c.text);
        EXPECT_EQ(physics.isGravityOn(), c.gravityAfter) << c.text;
        EXPECT_EQ(renderer.debugOverlayOn(), c.debugAfter) << c.text;
        EXPECT_EQ(store.klots.size(), c.klots) << c.text;
    }
}

// A load empties the store before it reads, so a palette header has nothing to recolour: the
// reader passes over it, and every klot keeps its colour.
TEST_F(SaveFile, PaletteHeaderLeavesEveryColourAsItWas) {
    // This klot stands in the store before read is called, without a clear, so there is something
    // a palette could recolour. The frame count shows that the reading presents no frame either.
    Klot* earlier = store.add(Klot::create(10, 10, RED));
    const int framesBefore = headless.framesPresented;
    read(std::string_view("~c 1001\n0 100 100 1779908 \n-1\n"));
    ASSERT_EQ(store.klots.size(), 2u);
    EXPECT_EQ(earlier->color, RED);
    EXPECT_EQ(store.klots[1]->color, RED);
    EXPECT_EQ(headless.framesPresented, framesBefore);
}

// Each text gives the scene it says, in whatever layout, and a damaged one what was read
// before the damage.
TEST_F(SaveFile, EachTextLoadsWhatItSaysAndDamageKeepsWhatCameBefore) {
    const std::string row = "115 900 1779908 1 -1 -1 -1;100 900 1779908 -1 -1 0 -1;";
    struct Case {
        const char* name;
        std::string text;
        std::string scene;
    };
    // Line layout does not matter once the klots begin, and neither does a klot's number unless it
    // is negative: -5 ends the section just as -1 does, and links go by position. One side of a
    // link is enough for both klots to get it. Numbers must not wrap: 4294967297 cut to 32 bits
    // would be 1 and would link the two klots, but the expected scene has no links. The nul case
    // gives its length, 14, because a plain literal would end at the first nul.
    const Case cases[] = {
        {"the writer's own layout", TWO_KLOT_ROW, row},
        {"bare line feeds",
         "~g 1\n~d 0\n0 115 900 1779908 \n1 100 900 1779908 \n-1\n0 1 -1 -1 -1\n1 -1 -1 0 -1\n",
         row},
        {"all numbers on one line",
         "~g 1\n~d 0\n0 115 900 1779908 1 100 900 1779908 -1 0 1 -1 -1 -1 1 -1 -1 0 -1", row},
        {"numbers split across lines",
         "~g 1\r\n~d 0\r\n0\r\n115\t900\r\n\r\n1779908 1 100 900 1779908 -1 0 1 -1 -1 -1", row},
        {"link on one klot's line only",
         "0 115 900 1779908 \n1 100 900 1779908 \n-1\n1 -1 -1 0 -1\n", row},
        {"klot numbers that are not positions",
         "7 115 900 1779908 \n+3 100 900 1779908 \n-5\n0 1 -1 -1 -1\n", row},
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
        EXPECT_TRUE(linksSymmetric()) << c.name;
    }
}

TEST_F(SaveFile, LinksThatDoNotFitAreSkippedAndHonestOnesKept) {
    // Klots sit 15 apart across and 18 apart down: 1 is one step left of 0, 2 is one step left of
    // 1, and 3 is one step above 0.
    const std::string fourKlots = "0 100 100 1 \n1 85 100 2 \n2 70 100 3 \n3 100 82 4 \n-1\n";
    struct Case {
        const char* name;
        const char* links;
        const char* links0to3;  // left above right below of klots 0 to 3
    };
    // A link is taken if both sides are free and the two klots are not yet joined; otherwise that
    // one link is skipped and the line goes on. In the last case 0 has 1 on its left, 1 has 2, and
    // 2 has 0, a ring that no grid can hold. Each link is still symmetric and is kept, so the
    // layout must cope with it. Klot 3 then gets 2 above, and its second claim to 2, below, is
    // dropped.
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
        // The checks inside expectSoundGraph do not know which case is running; the trace adds its
        // name to their failures.
        SCOPED_TRACE(c.name);
        expectSoundGraph();
    }
}

// Saved positions do not decide whether a link holds. Klot 1 lies at (1500, 800) but is named as
// left of klot 0 at (100, 100), so update draws it one step left of that, at (85, 100), and both
// share a body.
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
    // The limits are the number of klots, then the number of bytes. The result is applied to the
    // store without clearing it, hence the clears between calls.
    const auto readWithin = [&](const SaveReadLimits& limits) {
        const SceneData scene = readSaveFile(threeKlots, limits);
        applySceneData(scene, store, physics, renderer);
        return scene;
    };
    // Three klots with a limit of three still read in full: the limit is inclusive.
    SceneData scene = readWithin({3, 1000});
    EXPECT_EQ(store.klots.size(), 3u);
    EXPECT_EQ(store.klots[0]->left, store.klots[1].get());
    EXPECT_TRUE(scene.recognised && scene.complete);

    // A scene past the klot limit gives nothing at all.
    store.clear();
    scene = readWithin({2, 1000});
    EXPECT_TRUE(store.klots.empty());
    EXPECT_TRUE(scene.tooManyKlots);
    EXPECT_FALSE(scene.recognised || scene.complete);

    // Cut right after the colour of the third klot, then one byte earlier.
    store.clear();
    // Each klot line takes 9 bytes, so the third starts after 18, and its 7 characters up to the
    // colour end at byte 25. With 24 bytes the line has no colour and the klot is dropped.
    scene = readWithin({10, 25});
    EXPECT_EQ(describeStore(), "1 1 1 -1 -1 -1 -1;2 2 2 -1 -1 -1 -1;3 3 3 -1 -1 -1 -1;");
    EXPECT_TRUE(scene.recognised);
    EXPECT_FALSE(scene.complete);
    store.clear();
    readWithin({10, 24});
    EXPECT_EQ(store.klots.size(), 2u);
}

TEST_F(SaveFile, TheDefaultKlotLimitIsTheLastThatReads) {
    // The remainder keeps x between 0 and 1899, well within the position limit, so only the number
    // of klots can decide the outcome.
    const auto klots = [](size_t count) {
        std::string text = "~g 0\n~d 0\n";
        for (size_t i = 0; i < count; ++i) {
            text += std::to_string(i) + " " + std::to_string(i % 1900) + " 500 1779908 \n";
        }
        return text + "-1\n";
    };
    const SceneData most = readSaveFile(klots(MAX_SAVED_KLOTS));
    EXPECT_EQ(most.klots.size(), MAX_SAVED_KLOTS);
    EXPECT_TRUE(most.recognised && most.complete);
    const SceneData tooMany = readSaveFile(klots(MAX_SAVED_KLOTS + 1));
    EXPECT_TRUE(tooMany.klots.empty());
    // The text did contain "~g 0", yet a scene with too many klots gives back not even its
    // switches, so nothing of it can be half applied.
    EXPECT_FALSE(tooMany.gravity.has_value());
    EXPECT_TRUE(tooMany.tooManyKlots);
    EXPECT_FALSE(tooMany.recognised || tooMany.complete);
}

// The same text as an editor may have stored it.
std::string utf16(std::string_view text, bool bigEndian) {
    // Each byte becomes one code unit after the byte-order mark, so "1" gives FF FE 31 00 in
    // little-endian. This suits characters below 256 only. Callers that need a fragment without
    // the mark drop the first two bytes.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // Only the first match is replaced. The text to find must occur: otherwise find gives npos and
    // replace throws std::out_of_range.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Works on text with CR LF or LF ends: carriage returns are dropped and each line feed is
// exchanged. Text with bare CR ends would lose its line breaks.
std::string lineEndsAs(std::string text, std::string_view lineEnd) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += lineEnd;
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// How much of each text reads as a scene: the klots and links given, whether anything was
// recognised as the format and whether the text was read whole.
TEST_F(SaveFile, EachTextSaysHowMuchOfItReadAsAScene) {
    // Two rows of two, gravity on: klot lines 0 to 3, links between 0-1 and 2-3.
    const std::string whole =
        "~g 1\r\n~d 0\r\n0 115 900 1779908 \r\n1 100 900 1779908 \r\n0 415 300 3 \r\n"
        "1 400 300 3 \r\n-1\r\n0 1 -1 -1 -1\r\n1 -1 -1 0 -1\r\n2 3 -1 -1 -1\r\n3 -1 -1 2 -1\r\n";
    const std::string allOfIt =
        "115 900 1779908 1 -1 -1 -1;100 900 1779908 -1 -1 0 -1;"
        "415 300 3 3 -1 -1 -1;400 300 3 -1 -1 2 -1;";
    // The links are absent here even for klots 0 and 1, because a reading that stops among the
    // klot lines does not reach the link section.
    const std::string firstTwo = "115 900 1779908 -1 -1 -1 -1;100 900 1779908 -1 -1 -1 -1;";
    const std::string thirdLine = "0 415 300 3 ";
    struct Case {
        const char* name;
        std::string text;
        std::string scene;
        bool recognised, complete;
    };
    // Recognised and complete are independent. "~g 1" alone is both, blanks are complete but hold
    // nothing of the format, and "~g" without its number is neither. A bad first klot line is
    // still recognised through the headers before it. The single byte added to UTF-16 text leaves
    // half a code unit, so the scene is whole but the reading is not complete. Without its
    // byte-order mark UTF-16 is not recognised at all.
    const Case cases[] = {
        {"the writer's text", whole, allOfIt, true, true},
        {"nan on a klot line", replaced(whole, thirdLine, "0 nan 300 3 "), firstTwo, true, false},
        {"inf on a klot line", replaced(whole, thirdLine, "0 415 inf 3 "), firstTwo, true, false},
        {"hexadecimal on a klot line", replaced(whole, thirdLine, "0 0x10 300 3 "), firstTwo, true,
         false},
        {"a fraction on a klot line", replaced(whole, thirdLine, "0 1.5 300 3 "), firstTwo, true,
         false},
        {"an exponent on a klot line", replaced(whole, thirdLine, "0 415 1e3 3 "), firstTwo, true,
         false},
        {"a colour past 32 bits on the first klot line",
         replaced(whole, "0 115 900 1779908 ", "0 115 900 4294967296 "), "", true, false},
        {"a nul byte in the klot lines", replaced(whole, thirdLine, std::string("0 415\0", 6)),
         firstTwo, true, false},
        {"words after the links", whole + "hello\r\n", allOfIt, true, false},
        {"a link line cut short", whole + "3 -1", allOfIt, true, false},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + whole, allOfIt, true, true},
        {"UTF-16, little-endian", utf16(whole, false), allOfIt, true, true},
        {"UTF-16, big-endian", utf16(whole, true), allOfIt, true, true},
        {"UTF-16 cut in the middle of a code unit", utf16(whole, false) + "\n", allOfIt, true,
         false},
        {"UTF-16 without a byte-order mark", utf16(whole, false).substr(2), "", false, false},
        {"UTF-16 with a letter past ASCII",
         replaced(utf16(whole, false), utf16("415", false).substr(2),
                  utf16("\xE4", false).substr(2)),
         firstTwo, true, false},
        {"CR line ends", lineEndsAs(whole, "\r"), allOfIt, true, true},
        {"LF line ends", lineEndsAs(whole, "\n"), allOfIt, true, true},
        {"line ends of all three kinds",
         replaced(lineEndsAs(whole, "\r"), "\r~d 0\r", "\n~d 0\r\n"), allOfIt, true, true},
        {"an empty text", "", "", false, true},
        {"blanks only", " \r\n\t\n", "", false, true},
        {"the end of the klot section only", "-1\r\n", "", true, true},
        {"a header only", "~g 1", "", true, true},
        {"a header cut short", "~g", "", false, false},
        {"some other program's file", std::string("SQLite format 3\0\x10\0\x01\x01", 20), "", false,
         false},
        {"a line of text", "hello world\n", "", false, false},
    };
    for (const Case& c : cases) {
        store.clear();
        const SceneData scene = readSaveFile(c.text);
        applySceneData(scene, store, physics, renderer);
        EXPECT_EQ(describeStore(), c.scene) << c.name;
        EXPECT_EQ(scene.recognised, c.recognised) << c.name;
        EXPECT_EQ(scene.complete, c.complete) << c.name;
        // Text that is not a scene must carry no switch values, or applying it would change
        // gravity or the overlay.
        if (!scene.recognised) {
            EXPECT_FALSE(scene.gravity || scene.debugDraw) << c.name;
        }
    }
}

// What stopped a reading, and on which line, whatever the line ends.
TEST_F(SaveFile, AReadingThatStopsSaysWhereAndWhy) {
    const std::string text =
        "~g 1\r\n~d 0\r\n0 115 900 1779908 \r\n1 100 900 1779908 \r\n-1\r\n0 1 -1 -1 -1\r\n"
        "1 -1 -1 0 -1\r\n";
    using Why = ReadStop::Why;
    struct Case {
        const char* name;
        std::string text;
        std::optional<ReadStop> stop;
        // Rows that leave this out read under the default limits.
        SaveReadLimits limits = {};
    };
    const Case cases[] = {
        {"the writer's text", text, std::nullopt},
        {"a word for a position", replaced(text, "100 900", "abc 900"),
         ReadStop{Why::NotANumber, 4}},
        {"the same with CR line ends", lineEndsAs(replaced(text, "100 900", "abc 900"), "\r"),
         ReadStop{Why::NotANumber, 4}},
        {"the same with LF line ends", lineEndsAs(replaced(text, "100 900", "abc 900"), "\n"),
         ReadStop{Why::NotANumber, 4}},
        {"a colour past 32 bits", replaced(text, "1779908 \r\n1", "4294967296 \r\n1"),
         ReadStop{Why::OutOfRange, 3}},
        {"words after the links", text + "hello\r\n", ReadStop{Why::NotANumber, 8}},
        {"a link line cut short", text + "3 -1", ReadStop{Why::EndsWithinALine, 8}},
        {"a header cut short", "~g", ReadStop{Why::EndsWithinALine, 1}},
        {"cut by the size limit", text, ReadStop{Why::TooLong, 4}, {MAX_SAVED_KLOTS, 40}},
        {"blanks past the size cap", text + std::string(MAX_SAVE_FILE_BYTES, ' ') + "0",
         ReadStop{Why::TooLong, 8}},
        {"past the klot limit", text, std::nullopt, {1, 1000}},
    };
    for (const Case& c : cases) {
        const SceneData scene = readSaveFile(c.text, c.limits);
        EXPECT_EQ(scene.stop, c.stop) << c.name;
        EXPECT_EQ(scene.complete, !c.stop && !scene.tooManyKlots) << c.name;
    }
}

TEST_F(SaveFile, PositionsPastTheLimitAreWrittenAtItAndReadBackWhole) {
    // A klot that has fallen below the floor for a day and a half, and one flung far left.
    store.add(Klot::create(0, 1'000'001'088, RED));
    store.add(Klot::create(-2'000'000'000, 500, RED));
    addRow(2, 100, 100);
    // The reader stops at a position beyond the limit, so if the writer did not clamp, the first
    // klot line would end the reading and lose all four klots.
    const SceneData scene = readSaveFile(formatSaveFile(sceneDataOf(store, physics, renderer)));
    EXPECT_TRUE(scene.recognised && scene.complete);
    ASSERT_EQ(scene.klots.size(), 4u);
    EXPECT_EQ(scene.klots[0].y, MAX_SAVED_POSITION);
    EXPECT_EQ(scene.klots[1].x, -MAX_SAVED_POSITION);
    // The row was added third and fourth, so klot 3 has klot 2 on its left. That its link arrives
    // shows that the lines after the clamped ones were read.
    EXPECT_EQ(scene.klots[3].links[static_cast<size_t>(Side::Left)], 2);
}

TEST_F(SaveFile, LoadReportsOnlyWhetherTheFileOpened) {
    physics.setGravity(GRAVITY_ON);
    renderer.setDebugOverlay(true);
    // A missing file and a folder both count as not opened, and the switches set above must
    // survive the failed attempts.
    EXPECT_FALSE(load((folder / "missing.klot").wstring()));
    EXPECT_FALSE(load(folder.wstring()));
    EXPECT_TRUE(physics.isGravityOn());
    EXPECT_TRUE(renderer.debugOverlayOn());

    writeBytes(folder / "separator.klot", "-1");
    EXPECT_TRUE(load((folder / "separator.klot").wstring()));
    EXPECT_TRUE(store.klots.empty());

    // The file is created through a UTF-8 name and loaded through a wide one. Both hold characters
    // outside ASCII and must lead to the same file.
    const fs::path named = folder / u8"k\u00e4se \u6a21.klot";
    writeBytes(named, "0 5 6 7 \n");
    std::wstring wideName = folder.wstring() + L"/k\u00e4se \u6a21.klot";
    EXPECT_TRUE(load(wideName));
    EXPECT_EQ(describeStore(), "5 6 7 -1 -1 -1 -1;");
}

TEST_F(SaveFile, AFailedSaveNamesTheFileAndWhy) {
    struct Case {
        const char* name;
        fs::path path;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"a folder in the file's place", folder, L"Is a directory."},
        {"a folder that is missing", folder / "missing" / "scene.klot",
         L"No such file or directory."},
    };
    for (const Case& c : cases) {
        headless.messages.clear();
        EXPECT_FALSE(scene.saveTo(c.path.wstring())) << c.name;
        // Exactly one message is expected per failed save; the list is cleared for each case so
        // that counts do not add up.
        ASSERT_EQ(headless.messages.size(), 1u) << c.name;
        EXPECT_EQ(headless.messages[0].caption, L"Save Failed") << c.name;
        EXPECT_EQ(headless.messages[0].text,
                  L"The scene could not be saved to\n" + c.path.wstring() + L"\n" + c.reason)
            << c.name;
    }
}

TEST_F(SaveFile, ASaveReplacesTheWholeFileOrNothing) {
    const fs::path file = folder / "scene.klot";
    // The old content is far longer than the new scene, so any of it left over would show up in
    // the comparison.
    writeBytes(file, std::string(100000, 'x'));
    store.add(Klot::create(1, 2, 3));
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    EXPECT_EQ(readBytes(file), "~g 0\r\n~d 0\r\n0 1 2 3 \r\n-1\r\n0 -1 -1 -1 -1\r\n");
    EXPECT_FALSE(fs::exists(temporaryFor(file)));

    const std::string saved = readBytes(file);
    // Neither a missing folder nor a folder as the target may disturb what is already on disk.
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
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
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
    spawn(store);

    // While SIGXFSZ is ignored, a write past the limit returns an error instead of killing the
    // process, so saveTo can report it and clean up.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    bool saved = true;
    {
        // The limit leaves 100 bytes beyond the previous save, and the spawned klots must need
        // more than that for the write to fail. The block ends the limit before the signal handler
        // is put back.
        FileSizeLimit limit(previous.size() + 100);
        saved = scene.saveTo(file.wstring());
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readBytes(file), previous);
    EXPECT_FALSE(fs::exists(temporaryFor(file)));
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].text,
              L"The scene could not be saved to\n" + file.wstring() + L"\nFile too large.");
}

TEST_F(SaveFile, ASaveKilledMidwayLeavesThePreviousFile) {
    const fs::path file = folder / "scene.klot";
    addRow(5, 100, 100);
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    const std::string previous = readBytes(file);
    spawn(store);

    // The child works on its own copy of the store and dies in the save, while the parent keeps
    // the spawned scene in memory for the later save.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        FileSizeLimit limit(previous.size() + 100);
        scene.saveTo(file.wstring());
        // Reached only if the save was not killed. It leaves without running destructors or
        // returning to the test runner, which would otherwise carry on with the tests a second
        // time in the child.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the signal ended the child. If it had exited normally, the unchanged file
    // below would prove nothing about an interrupted write.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    EXPECT_EQ(readBytes(file), previous);

    // The next save is not hindered by what the killed one left behind.
    ASSERT_TRUE(scene.saveTo(file.wstring()));
    EXPECT_EQ(readBytes(file), formatSaveFile(sceneDataOf(store, physics, renderer)));
    EXPECT_FALSE(fs::exists(temporaryFor(file)));
}
#endif

#ifdef _WIN32
// Windows has its devices in every folder; NUL would read as an empty scene and swallow saves.
TEST_F(SaveFile, TheNulDeviceIsRefusedAsADevice) {
    // Both the read and the replacement must fail with the same reason in error, so the refusal
    // does not depend on the direction of access.
    std::error_code error;
    EXPECT_FALSE(readSaveFileAt(L"NUL", error));
    EXPECT_EQ(error.message(), "Is a device, not a file");
    EXPECT_FALSE(replaceFile(toFilePath(L"NUL"), "-1\r\n", error));
    EXPECT_EQ(error.message(), "Is a device, not a file");
}
#endif

}  // namespace
