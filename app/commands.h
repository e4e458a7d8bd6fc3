#pragma once

#include "klots/palettes.h"

#include <cstdint>
#include <optional>
#include <string>

class SceneCommands;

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
    // 1013 stays free: it has always answered with the alert.
    CMD_START_WITH_DESKTOP = 1014,
    // A second start of the program, which ends at once: the copy that runs says it is there.
    CMD_SECOND_START = 1015,
};

// A radio item is one choice of a group (the palettes), a check item a setting of its own;
// either shows its mark while checked.
enum class MenuMark { Plain, Radio, Check };

// One popup-menu entry; id 0 is a separator.
struct MenuItem {
    uint32_t id;
    const wchar_t* label;
    MenuMark mark = MenuMark::Plain;
    bool checked = false;
};

constexpr int MENU_ITEM_COUNT = 15;

// The label of the start with the desktop session, as the system calls it.
extern const wchar_t* const START_WITH_DESKTOP_LABEL;

// The tray menu as it must show now: its gravity and overlay labels follow the state, the
// palette of the klots is marked, and the start with the desktop is checked while the entry
// there names this program.
void buildTrayMenu(const SceneCommands& scene, MenuItem (&items)[MENU_ITEM_COUNT]);

// A menu choice or the thumbnail button; an id that is no command is shown in an alert.
void dispatchCommand(SceneCommands& scene, uint32_t id);
// A command given from outside the menu (the command line): the command is the answer to
// what the menu would ask, so Reset asks nothing and Save and Load take the file named (Save
// overwrites it; Load takes only a file that reads whole). Nothing shows a box: why the
// command was not carried out is returned instead.
std::optional<std::wstring> dispatchCommand(SceneCommands& scene, uint32_t id,
                                            const std::wstring& file);
