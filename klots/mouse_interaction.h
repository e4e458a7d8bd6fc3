#pragma once

#include "physics/pixel_point.h"

#include <cstdint>

// The low-level mouse messages the interaction tells apart.
enum class MouseMessage : uint32_t {
    Move = 0x0200,
    LeftDown = 0x0201,
    LeftUp = 0x0202,
    RightDown = 0x0204,
    RightUp = 0x0205,
};

enum class HookAnswer {
    Swallow,   // return 1: the rest of the system never sees the event
    Proceed,   // return 0: the event goes on, not handed to further hooks
    NextHook,  // return CallNextHookEx(...)
};

// The whole decision of the mouse hook for one event, with the event's point in overlay pixels.
HookAnswer handleMouseEvent(uint32_t message, PixelPoint cursor);
