#pragma once

#include "physics/pixel_point.h"

#include <cstddef>
#include <optional>
#include <vector>

// What the main thread last found of the overlay's windows and of the windows above them: the
// facts the low-level hooks decide a press by. A hook may call nothing that waits on another
// program, as Windows removes a hook that does not answer in time.
struct OverlayOnScreen {
    struct Tile {
        // In the frame's pixels, as the overlay placed it.
        ScreenRect rect;
        bool visible = false;
        // Kept off the screen by the compositor (DWM cloaks another virtual desktop's windows).
        bool cloaked = false;
        // How many of the windows above, from the top, lie above this tile.
        size_t windowsAboveIt = 0;
    };
    std::vector<Tile> tiles;
    // The main window, which owns every tile's window, is minimised: they are hidden with it.
    bool mainMinimized = false;
    // Where other windows above the overlay take presses, the topmost first, in physical
    // pixels as the system measures them.
    std::vector<ScreenRect> windowsAbove;

    // Whether the tile shows: visible, not cloaked, the main window not minimised.
    bool shows(size_t tile) const;
    std::optional<size_t> tileAt(PixelPoint inFrame) const;
    // Whether a press at the point (in the frame's pixels, and physical) is the overlay's: a
    // klot is drawn there on a tile that shows, and no other window lies above it there. An
    // unseen klot takes no click.
    bool takesPress(PixelPoint inFrame, PixelPoint physical, bool klotDrawn) const;
    // Whether a press that reached a tile's window through its window procedure says the hooks
    // are gone: they take every press on a drawn klot of a tile that shows, so such a press
    // reaches no window while they stand. One beside the klots (a cell of a coarse shape) is
    // the window's own.
    bool pressPastTheHooksMeansGone(size_t tile, bool klotDrawn) const;
};
