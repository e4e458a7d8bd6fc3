#pragma once

#include "app/desktop.h"
#include "physics/pixel_point.h"

#include <cstddef>
#include <optional>
#include <vector>

// What a Wayland compositor tells of one output: where it lies in the compositor's logical
// layout (xdg-output), where the compositor says it (sway's workspaces) the part no panel
// keeps, and the scale its buffers are drawn at (wl_output's).
struct OutputFacts {
    OutputFacts(ScreenRect logical = {}, std::optional<ScreenRect> usable = {},
                DeviceScale scale = {})
        : logical(logical), usable(usable), scale(scale) {}

    ScreenRect logical;
    std::optional<ScreenRect> usable;
    DeviceScale scale;
};

// Wayland names no primary output: the one at the layout's origin is taken as it, else the
// top-left one. 0 for no outputs.
size_t primaryOutputOf(const std::vector<OutputFacts>& outputs);

// The desktop of these outputs, the primary first, then the others in their order, every
// rectangle moved so that the primary begins at (0, 0). Each work area is the usable part inside
// its output; where nothing tells, or what is told leaves the output nothing, the whole output.
Desktop desktopOfOutputs(const std::vector<OutputFacts>& outputs);
