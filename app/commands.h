#pragma once

#include <cstdint>

// Ids of the tray menu items and the thumbnail button, delivered as WM_COMMAND.
enum CommandId : uint32_t {
    CMD_BASIC_COLORS = 1000,
    CMD_AMETHYST = 1001,
    CMD_TOPAZ = 1002,
    CMD_PERIDOT = 1003,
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
void buildTrayMenu(MenuItem (&items)[MENU_ITEM_COUNT]);

// WM_COMMAND: wParam as the window procedure received it.
void dispatchCommand(uintptr_t wParam);
