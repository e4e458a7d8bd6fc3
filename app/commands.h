#pragma once

#include "klots/palettes.h"

#include <cstdint>

class Scene;

// Ids of the tray menu items and the thumbnail button.
enum CommandId : uint32_t {
    CMD_BASIC_COLORS = PALETTE_BASIC_COLORS,
    CMD_AMETHYST = PALETTE_AMETHYST,
    CMD_TOPAZ = PALETTE_TOPAZ,
    CMD_PERIDOT = PALETTE_PERIDOT,
    CMD_RESET = 1004,
    CMD_SAVE = 1005,
    CMD_LOAD = 1006,
    CMD_EXIT = 1007,
    CMD_GRAVITY_ON = 1008,
    CMD_GRAVITY_OFF = 1009,
    CMD_THUMB_GRAVITY = 1010,
    CMD_DEBUG_DRAW_ON = 1011,
    CMD_DEBUG_DRAW_OFF = 1012,
};

// One popup-menu entry; id 0 is a separator.
struct MenuItem {
    uint32_t id;
    const wchar_t* label;
};

constexpr int MENU_ITEM_COUNT = 13;

// The tray menu as it must show now: its gravity and overlay labels follow the state.
void buildTrayMenu(const Scene& scene, MenuItem (&items)[MENU_ITEM_COUNT]);

// A menu choice or the thumbnail button; an id that is no command is shown in an alert.
void dispatchCommand(Scene& scene, uint32_t id);
