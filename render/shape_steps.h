#pragma once

#include "physics/pixel_point.h"

// A window shaped to its picture changes its shape for the changed rectangle of each present.
// Changed in one step, the window system uncovers only what the change uncovers, but repaints
// that rectangle by rectangle, each clipped against every rectangle the windows below show:
// for a large change of a dense scene, tens of thousands squared. In two steps (the tile taken
// out of the shape shown, then the new shape set) it repaints what the tile held against next
// to nothing, at the price of the whole tile put again and shown empty until that put is done.
// Two steps for a change of at least a quarter of the tile: a falling pile's, not a dragged
// row's.
bool reshapesInTwoSteps(const ScreenRect& changed, const ScreenRect& tile);
