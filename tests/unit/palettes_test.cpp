/*
 * Checks palette switching at two levels: recolor and paletteInUse are called directly on klots
 * and the store, then a whole command goes through dispatchCommand. A klot keeps only its colour
 * value, so a switch has to find that colour's slot in one palette and take the same slot in
 * another. Colours found in no palette stay as they are and do not count towards the palette in
 * use.
 */
#include "klots/palettes.h"
#include "app/commands.h"
#include "klots/klot_store.h"
#include "tests/support/scene.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

class Palettes : public testing::Test, protected TestScene {};

TEST_F(Palettes, RecolourKeepsTheSlot) {
    Klot* red = store.add(Klot::create(0, 0, BASIC_RED));
    const struct {
        int palette;
        uint32_t colour;
    } steps[] = {{CMD_AMETHYST, 15985150},      {CMD_TOPAZ, 14935486},   {CMD_PERIDOT, 10222535},
                 {CMD_BASIC_COLORS, BASIC_RED}, {CMD_PERIDOT, 10222535}, {1005, BASIC_RED}};
    // The steps share one klot, so each starts from the colour the last one left: topaz is reached
    // from amethyst's 15985150, not from BASIC_RED.
    for (const auto& step : steps) {
        recolor(red, step.palette);
        EXPECT_EQ(red->color, step.colour) << step.palette;
    }
}

TEST_F(Palettes, ColoursOutsideTheTableNeverChange) {
    for (uint32_t colour : {WHITE, 123456u, 0u}) {
        Klot* k = store.add(Klot::create(0, 0, colour));
        for (int palette : {1000, 1001, 1002, 1003}) {
            recolor(k, palette);
            EXPECT_EQ(k->color, colour);
        }
    }
}

TEST_F(Palettes, InUseWhenEveryColouredKlotHasIt) {
    const struct {
        const char* name;
        std::vector<uint32_t> colours;
        std::optional<int> inUse;
    } cases[] = {
        {"empty", {}, std::nullopt},
        {"white only", {15922162}, std::nullopt},
        {"basic and white", {15922162, 1779908, 11233549}, PALETTE_BASIC_COLORS},
        {"peridot and a colour of no palette", {123456, 1868609, 10222535}, PALETTE_PERIDOT},
        {"amethyst beside topaz", {15985150, 15985150, 14935486}, std::nullopt},
        {"topaz after basic", {1779908, 14935486}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Without this, the two basic klots of the third case would remain in the peridot case and
        // turn its result into nullopt.
        store.clear();
        for (uint32_t colour : c.colours) {
            store.add(Klot::create(0, 0, colour));
        }
        EXPECT_EQ(paletteInUse(store), c.inUse) << c.name;
    }
}

TEST_F(Palettes, ApplyRecoloursEveryKlotAndShowsIt) {
    addRow(2, 100, 100, BASIC_GREEN);
    store.add(Klot::create(300, 300, BASIC_BLUE));
    const int presented = headless.framesPresented;
    dispatchCommand(scene, CMD_TOPAZ);
    EXPECT_EQ(store.klots[0]->color, 14334524u);
    EXPECT_EQ(store.klots[1]->color, 14334524u);
    EXPECT_EQ(store.klots[2]->color, 12420397u);
    // Exactly one more frame for three recoloured klots: the command presents once, not per klot.
    EXPECT_EQ(headless.framesPresented, presented + 1);
}

}  // namespace
