#include "app/overlay_on_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Two monitors' tiles side by side, and two other windows: one above both tiles, one between
// the second tile and the first in the z-order, reaching over both.
OverlayOnScreen twoTiles() {
    OverlayOnScreen facts;
    facts.tiles = {{{0, 0, 1920, 1080}, true, false, 1}, {{1920, 0, 3840, 1080}, true, false, 2}};
    facts.windowsAbove = {{100, 100, 300, 300}, {1800, 600, 2100, 700}};
    return facts;
}

struct PressCase {
    const char* name;
    std::function<void(OverlayOnScreen&)> change;
    PixelPoint point;
    bool klotDrawn;
    bool taken;
};

const PressCase PRESSES[] = {
    {"a drawn klot on a tile that shows", [](OverlayOnScreen&) {}, {500, 500}, true, true},
    {"no klot drawn there", [](OverlayOnScreen&) {}, {500, 500}, false, false},
    {"under another window above", [](OverlayOnScreen&) {}, {150, 150}, true, false},
    {"just right of the window above", [](OverlayOnScreen&) {}, {300, 150}, true, true},
    {"the tile hidden",
     [](OverlayOnScreen& f) { f.tiles[0].visible = false; },
     {500, 500},
     true,
     false},
    {"the tile cloaked on another virtual desktop",
     [](OverlayOnScreen& f) { f.tiles[0].cloaked = true; },
     {500, 500},
     true,
     false},
    {"the main window minimised hides the other tile too",
     [](OverlayOnScreen& f) { f.mainMinimized = true; },
     {2500, 500},
     true,
     false},
    {"the other tile shows while this one is hidden",
     [](OverlayOnScreen& f) { f.tiles[0].visible = false; },
     {2500, 500},
     true,
     true},
    {"under a window that lies below this tile", [](OverlayOnScreen&) {}, {1850, 650}, true, true},
    {"under the same window on the tile it lies above",
     [](OverlayOnScreen&) {},
     {2050, 650},
     true,
     false},
    {"outside every tile", [](OverlayOnScreen&) {}, {3840, 500}, true, false},
    {"before the first look: no tiles known",
     [](OverlayOnScreen& f) { f.tiles.clear(); },
     {500, 500},
     true,
     false},
};

TEST(OverlayOnScreen, TakesAPressOnlyOnAKlotThatCanBeSeen) {
    for (const PressCase& c : PRESSES) {
        OverlayOnScreen facts = twoTiles();
        c.change(facts);
        EXPECT_EQ(facts.takesPress(c.point, c.klotDrawn), c.taken) << c.name;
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
    {"a press on a drawn klot", [](OverlayOnScreen&) {}, 0, true, true},
    {"a press on the second tile's klot", [](OverlayOnScreen&) {}, 1, true, true},
    {"a press beside the klots, on a coarse shape's cell", [](OverlayOnScreen&) {}, 0, false,
     false},
    {"a press on a cloaked tile, which the hooks leave alone",
     [](OverlayOnScreen& f) { f.tiles[1].cloaked = true; }, 1, true, false},
    {"a press while minimised", [](OverlayOnScreen& f) { f.mainMinimized = true; }, 0, true, false},
    {"a tile that is gone since", [](OverlayOnScreen&) {}, 2, true, false},
};

TEST(OverlayOnScreen, APressOnADrawnKlotPastTheHooksMeansTheyAreGone) {
    for (const PastCase& c : PAST_THE_HOOKS) {
        OverlayOnScreen facts = twoTiles();
        c.change(facts);
        EXPECT_EQ(facts.pressPastTheHooksMeansGone(c.tile, c.klotDrawn), c.gone) << c.name;
    }
}

}  // namespace
