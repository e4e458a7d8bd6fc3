#include "app/commands.h"

#include "app/main_loop.h"
#include "app/overlay_window.h"
#include "klots/klot_store.h"
#include "physics/physics_world.h"
#include "platform/platform.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The thumbnail button sends its id in the low word and THBN_CLICKED in the high word.
constexpr uintptr_t LOW_WORD = 0xFFFF;

void showScene() {
    overlay.render();
    overlay.present();
}

void resetScene() {
    if (!platform::askYesNo(L"Are you sure you want to reset your klots? This cannot be undone.",
                            L"Reset Your Klots?")) {
        return;
    }
    store.clear();
    store.spawn();
    showScene();
}

bool fileExists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

void saveSceneAs() {
    const auto path = platform::chooseSaveFile();
    if (!path) {
        return;
    }
    if (fileExists(*path) &&
        !platform::askYesNo(L"This file already exists, are you sure you want to overwrite it?",
                            L"Overwrite Save File?")) {
        return;
    }
    store.save(*path);
}

void loadScene() {
    const auto path = platform::chooseOpenFile();
    if (!path) {
        return;
    }
    store.clear();
    store.load(*path);
    showScene();
}

}  // namespace

void buildTrayMenu(MenuItem (&items)[MENU_ITEM_COUNT]) {
    const MenuItem gravity = physics.isGravityOn() ? MenuItem{CMD_GRAVITY_OFF, L"Turn Gravity OFF"}
                                                   : MenuItem{CMD_GRAVITY_ON, L"Turn Gravity ON"};
    const MenuItem debug = physics.isDebugDrawOn()
                               ? MenuItem{CMD_DEBUG_DRAW_OFF, L"Turn Debug Draw OFF"}
                               : MenuItem{CMD_DEBUG_DRAW_ON, L"Turn Debug Draw ON"};
    const MenuItem separator{0, nullptr};
    const MenuItem menu[MENU_ITEM_COUNT] = {
        {CMD_BASIC_COLORS, L"Basic Colors"},
        {CMD_AMETHYST, L"Amethyst"},
        {CMD_TOPAZ, L"Topaz"},
        {CMD_PERIDOT, L"Peridot"},
        separator,
        gravity,
        debug,
        separator,
        {CMD_RESET, L"Reset"},
        {CMD_SAVE, L"Save"},
        {CMD_LOAD, L"Load"},
        separator,
        {CMD_EXIT, L"Exit"},
    };
    std::copy(std::begin(menu), std::end(menu), std::begin(items));
}

void dispatchCommand(uintptr_t wParam) {
    switch (wParam) {
        case CMD_BASIC_COLORS:
        case CMD_AMETHYST:
        case CMD_TOPAZ:
        case CMD_PERIDOT:
            store.applyPalette(static_cast<int>(wParam));
            return;
        case CMD_RESET:
            resetScene();
            return;
        case CMD_SAVE:
            saveSceneAs();
            return;
        case CMD_LOAD:
            loadScene();
            return;
        case CMD_EXIT:
            running = false;
            return;
        case CMD_GRAVITY_ON:
            physics.setGravity(-10.0f);
            return;
        case CMD_GRAVITY_OFF:
            physics.setGravity(0.0f);
            return;
        case CMD_DEBUG_DRAW_ON:
        case CMD_DEBUG_DRAW_OFF:
            physics.toggleDebugDraw();
            return;
        default:
            break;
    }
    if ((wParam & LOW_WORD) == CMD_THUMB_GRAVITY) {
        physics.toggleGravity();
        return;
    }
    platform::showMessage(L"You pressed option:" + std::to_wstring(wParam), L"Klotterin Alert");
}
