#pragma once

#include "app/desktop.h"
#include "physics/pixel_point.h"
#include "render/device_scale.h"

#include <vector>

// The DPI of a display at 100 % scaling.
constexpr int DEFAULT_DPI = 96;

// The scale a monitor of this DPI is drawn at: dpi / 96 in whole percent, rounded to the
// nearest; never below 100 % nor above 400 %, as on every other desktop.
DeviceScale scaleOfDpi(int dpi);

// A monitor as a per-monitor aware program measures it: in physical pixels, with its DPI.
struct PhysicalMonitor {
    ScreenRect bounds;
    ScreenRect workArea;
    bool primary = false;
    int dpi = DEFAULT_DPI;
};

// A monitor's physical pixels and the logical ones they show: its physical top-left corner
// shows the logical rectangle's, and from there on each physical pixel is a device pixel of
// the frame at the monitor's scale, as the drawing maps them.
struct ScaledMonitor {
    ScreenRect physical;
    ScreenRect logical;
    DeviceScale scale;

    friend bool operator==(const ScaledMonitor&, const ScaledMonitor&) = default;
};

// The logical desktop the world plays on, and each of its monitors' physical place, in the
// same order.
struct ScaledScreen {
    Desktop desktop;
    std::vector<ScaledMonitor> monitors;
};

// Each monitor shrunk by its scale into logical pixels. The primary's top-left corner stays
// where it is; a monitor touching one already laid out touches it in logical pixels too,
// along the same edge, its offset along that edge taken at the laid-out one's scale (so that
// monitors of different DPIs leave neither gaps nor overlaps between them); a mirrored one
// lies on the one it mirrors; one that touches none keeps its offset from the primary at the
// primary's scale.
ScaledScreen logicalScreenOf(const std::vector<PhysicalMonitor>& monitors);

// The logical pixel (of the whole desktop) that a physical point shows: the one its device
// pixel shows on the monitor that holds it (else the first; none, the point as it is), with
// the frame's device pixels counted from frameOrigin as the tiles' are.
PixelPoint logicalFromPhysical(PixelPoint physical, const std::vector<ScaledMonitor>& monitors,
                               PixelPoint frameOrigin);

// Where a tile (a logical rectangle of the frame, which begins at frameOrigin) stands in
// physical pixels: around the monitors it shows. Nothing when it shows none.
ScreenRect physicalTileOf(const ScreenRect& tileInFrame, const std::vector<ScaledMonitor>& monitors,
                          PixelPoint frameOrigin);
