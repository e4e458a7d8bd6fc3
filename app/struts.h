#pragma once

#include "physics/pixel_point.h"

#include <vector>

// Where a desktop publishes no work area (no window manager, or one that does not), the docks
// and panels say what they keep for themselves: each an edge of the whole screen and how far
// in from it, along a span of that edge.
enum class ScreenEdge { Left, Right, Top, Bottom };

struct Strut {
    ScreenEdge edge = ScreenEdge::Bottom;
    // The part of the screen kept, in root-window pixels.
    ScreenRect area;
};

// The struts a window's _NET_WM_STRUT_PARTIAL (12 items: left, right, top, bottom, then the
// first and last pixel of each edge's span) or _NET_WM_STRUT (4 items, each edge's whole
// length) gives on a screen of this size; none from anything else.
std::vector<Strut> strutsOf(const std::vector<unsigned long>& items, int32_t screenWidth,
                            int32_t screenHeight);

// Each monitor less what the struts it meets keep along its edges. A strut that would leave a
// monitor nothing is passed over.
std::vector<ScreenRect> workAreasLeftBy(const std::vector<Strut>& struts,
                                        const std::vector<ScreenRect>& monitors);
