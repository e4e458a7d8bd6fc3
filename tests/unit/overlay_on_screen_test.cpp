#include "app/overlay_on_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Two monitors' tiles side by side in the frame, the second at 150 % (its physical pixels
// 1.5 times as many from its corner at 1920, 0), and two other windows measured physical: one
// above both tiles, one between the second tile and the first in the z-order, reaching over
// both.
OverlayOnScreen twoTiles() {
    OverlayOnScreen facts;
    facts.tiles = {{{0, 0, 1920, 1080}, true, false, 1}, {{1920, 0, 3200, 720}, true, false, 2}};
    facts.windowsAbove = {{100, 100, 300, 300}, {1800, 600, 2100, 700}};
    return facts;
}

struct PressCase {
    const char* name;
    std::function<void(OverlayOnScreen&)> change;
    PixelPoint inFrame;
    PixelPoint physical;
    bool klotDrawn;
    bool taken;
};

constexpr auto SAME = [](OverlayOnScreen&) {};

const PressCase PRESSES[] = {
    {"a drawn klot on a tile that shows", SAME, {500, 500}, {500, 500}, true, true},
    {"no klot drawn there", SAME, {500, 500}, {500, 500}, false, false},
    {"under another window above", SAME, {150, 150}, {150, 150}, true, false},
    {"just right of the window above", SAME, {300, 150}, {300, 150}, true, true},
    {"the tile hidden",
     [](OverlayOnScreen& f) { f.tiles[0].visible = false; },
     {500, 500},
     {500, 500},
     true,
     false},
    {"the tile cloaked on another virtual desktop",
     [](OverlayOnScreen& f) { f.tiles[0].cloaked = true; },
     {500, 500},
     {500, 500},
     true,
     false},
    {"the main window minimised hides the other tile too",
     [](OverlayOnScreen& f) { f.mainMinimized = true; },
     {2500, 500},
     {2790, 750},
     true,
     false},
    {"the other tile shows while this one is hidden",
     [](OverlayOnScreen& f) { f.tiles[0].visible = false; },
     {2500, 500},
     {2790, 750},
     true,
     true},
    {"under a window that lies below this tile", SAME, {1850, 650}, {1850, 650}, true, true},
    {"on the scaled tile, physically under the window that lies above it",
     SAME,
     {2000, 433},
     {2040, 650},
     true,
     false},
    {"on the scaled tile, physically beside that window",
     SAME,
     {2000, 500},
     {2040, 750},
     true,
     true},
    {"outside every tile", SAME, {3200, 500}, {3840, 750}, true, false},
    {"before the first look: no tiles known",
     [](OverlayOnScreen& f) { f.tiles.clear(); },
     {500, 500},
     {500, 500},
     true,
     false},
};

TEST(OverlayOnScreen, TakesAPressOnlyOnAKlotThatCanBeSeen) {
    for (const PressCase& c : PRESSES) {
        OverlayOnScreen facts = twoTiles();
        c.change(facts);
        EXPECT_EQ(facts.takesPress(c.inFrame, c.physical, c.klotDrawn), c.taken) << c.name;
    }
}

struct PastCase {
    const char* name;
    std::function<void(OverlayOnScreen&)> change;
    size_t tile;
    bool klotDrawn;
    bool gone;
};

// A window above the point does not matter: the system gave the press to the tile's window,
// so none was above it there, whatever the last look found.
const PastCase PAST_THE_HOOKS[] = {
    {"a press on a drawn klot", SAME, 0, true, true},
    {"a press on the second tile's klot", SAME, 1, true, true},
    {"a press beside the klots, on a coarse shape's cell", SAME, 0, false, false},
    {"a press on a cloaked tile, which the hooks leave alone",
     [](OverlayOnScreen& f) { f.tiles[1].cloaked = true; }, 1, true, false},
    {"a press while minimised", [](OverlayOnScreen& f) { f.mainMinimized = true; }, 0, true, false},
    {"a tile that is gone since", SAME, 2, true, false},
};

TEST(OverlayOnScreen, APressOnADrawnKlotPastTheHooksMeansTheyAreGone) {
    for (const PastCase& c : PAST_THE_HOOKS) {
        OverlayOnScreen facts = twoTiles();
        c.change(facts);
        EXPECT_EQ(facts.pressPastTheHooksMeansGone(c.tile, c.klotDrawn), c.gone) << c.name;
    }
}

}  // namespace
