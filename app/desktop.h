#pragma once

#include "physics/pixel_point.h"
#include "physics/play_outline.h"

#include <cstdint>
#include <vector>

// What a shell measures of the screen, in play-area pixels: origin at the primary monitor's
// top-left, y down.
struct Monitor {
    ScreenRect bounds;
    // The part no taskbar, dock or panel covers.
    ScreenRect workArea;
    bool primary = false;
};

struct Desktop {
    // At least one; the primary first.
    std::vector<Monitor> monitors;
};

// The primary, else the first; an empty screen for a desktop without monitors.
Monitor playMonitor(const Desktop& desktop);

// The monitors the scene plays on, the primary first: those right of and below the primary's
// top-left corner, where the overlay's frame begins.
std::vector<Monitor> playMonitors(const Desktop& desktop);

// The rectangle from the primary's top-left corner to the right and bottom edges of every
// monitor played on, and each one's room from its top edge down to its floor: the screen the
// world spans.
PlayOutline playOutlineOf(const Desktop& desktop);

// A panel the system leaves inside the work area (Wine 8's taskbar): one along the monitor's
// bottom edge and at least half as wide as it takes its rows out of the work area. Panels on other
// edges, and rectangles a system reports for hidden ones (0, 0, 0, 0), leave it as it is.
void leaveOutBottomPanel(Monitor& monitor, const ScreenRect& panel);

// Pixels above the monitor's bottom edge that the floor stands on: only a work area whose
// bottom edge lies inside the monitor lifts it. Panels on the sides or at the top leave the
// floor on the bottom edge, where it would otherwise be at the top of the screen.
int32_t floorHeightOf(const Monitor& monitor);
