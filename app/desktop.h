#pragma once

#include "physics/pixel_point.h"
#include "physics/play_outline.h"
#include "render/device_scale.h"

#include <cstdint>
#include <vector>

// What a shell measures of the screen, in screen pixels: origin at the primary monitor's
// top-left, y down, so that monitors left of or above it have negative coordinates. Save files
// place klots in these pixels too. They are logical pixels: a shell of a scaled monitor hands
// its rectangles in divided by its scale, and the monitor's device pixels show them at it.
struct Monitor {
    Monitor(ScreenRect bounds = {}, ScreenRect workArea = {}, bool primary = false,
            DeviceScale scale = {})
        : bounds(bounds), workArea(workArea), primary(primary), scale(scale) {}

    ScreenRect bounds;
    // The part no taskbar, dock or panel covers.
    ScreenRect workArea;
    bool primary = false;
    DeviceScale scale;

    friend bool operator==(const Monitor&, const Monitor&) = default;
};

struct Desktop {
    // At least one; the primary first.
    std::vector<Monitor> monitors;

    friend bool operator==(const Desktop&, const Desktop&) = default;
};

// A desktop measured in device pixels, every monitor at one scale (as X11 scales them all), in
// the logical pixels the scene plays in: each rectangle as the logical pixels its device
// pixels show.
Desktop logicalDesktopOf(const Desktop& device, DeviceScale scale);

// The monitors the scene plays on, the primary (else the first) first, then every other one
// that has pixels; an empty screen for a desktop without monitors.
std::vector<Monitor> playMonitors(const Desktop& desktop);

// The top-left corner of the rectangle around every monitor played on, where the overlay's
// frame begins: left of or above the primary's when a monitor lies there.
PixelPoint frameOriginOf(const Desktop& desktop);

// The screen the world spans, in the frame's pixels (from frameOriginOf): the rectangle around
// every monitor played on, and each one's room from its top edge down to its floor, which
// stands FLOOR_LIFT above the work area's bottom, and its right wall WALL_INSET inside its
// right edge where no monitor lies beyond.
PlayOutline playOutlineOf(const Desktop& desktop);

// The frame's tiles, in the frame's pixels: each monitor played on, the primary's first; monitors
// that overlap (mirrored ones) share one tile around them all.
std::vector<ScreenRect> frameTilesOf(const Desktop& desktop);
// The scale each of those tiles is drawn at: the largest of the monitors it holds, so that a
// mirrored copy is never drawn coarser than the sharpest of them needs.
std::vector<DeviceScale> tileScalesOf(const Desktop& desktop);

// A panel the system leaves inside the work area (Wine 8's taskbar): one along the monitor's
// bottom edge and at least half as wide as it takes its rows out of the work area. Panels on other
// edges, and rectangles a system reports for hidden ones (0, 0, 0, 0), leave it as it is.
void leaveOutBottomPanel(Monitor& monitor, const ScreenRect& panel);

// Pixels above the monitor's bottom edge that the floor stands on: only a work area whose
// bottom edge lies inside the monitor lifts it. Panels on the sides or at the top leave the
// floor on the bottom edge, where it would otherwise be at the top of the screen.
int32_t floorHeightOf(const Monitor& monitor);
