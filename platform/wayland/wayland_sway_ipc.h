#pragma once

#include "physics/pixel_point.h"

#include <map>
#include <string>

// What sway tells over its IPC socket (SWAYSOCK) that no Wayland protocol does: the part of
// each output its panels leave, as the rectangle of the workspace shown there, in the logical
// layout's pixels, by output name. Empty where sway does not answer.
std::map<std::string, ScreenRect> swayUsableAreas();
