#include "app/commands.h"

#include "app/platform.h"
#include "app/save_messages.h"
#include "app/scene.h"
#include "persist/file_access.h"
#include "persist/save_file.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr const wchar_t* START_WITH_DESKTOP_NOT_SET =
    L"Klotterin could not be set to start with the desktop: the entry could not be written.";
constexpr const wchar_t* START_WITH_DESKTOP_NOT_CLEARED =
    L"Klotterin could not be kept from starting with the desktop: the entry could not be "
    L"removed.";

// Esc ends the program from anywhere, also while a box or a dialog is open. Such a box then
// closes as its system sees fit (Wine's as if its default button had been pressed), so once
// the program is quitting its answer is no choice of the user's and the command does nothing.
bool confirmed(Scene& scene, const wchar_t* text, const wchar_t* caption) {
    return scene.platform().askYesNo(text, caption) && scene.running();
}

std::optional<std::wstring> chosen(const Scene& scene, std::optional<std::wstring> path) {
    return scene.running() ? path : std::nullopt;
}

void resetScene(Scene& scene) {
    if (!confirmed(scene, L"Are you sure you want to reset your klots? This cannot be undone.",
                   L"Reset Your Klots?")) {
        return;
    }
    scene.respawn();
}

bool fileExists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::exists(toFilePath(path), error);
}

void saveSceneAs(Scene& scene) {
    const auto path = chosen(scene, scene.platform().chooseSaveFile(scene.sceneFile()));
    if (!path) {
        return;
    }
    if (fileExists(*path) &&
        !confirmed(scene, L"This file already exists, are you sure you want to overwrite it?",
                   L"Overwrite Save File?")) {
        return;
    }
    scene.saveTo(*path);
}

void loadScene(Scene& scene) {
    const auto path = chosen(scene, scene.platform().chooseOpenFile(scene.sceneFile()));
    if (!path) {
        return;
    }
    std::error_code openError;
    const std::optional<SceneData> saved = readSaveFileAt(*path, openError);
    // The scene and the switches stay as they were unless the file holds a scene; one whose
    // beginning reads gives what reads, if the user wants that.
    if (!saved || !saved->recognised) {
        scene.platform().showMessage(describeFailedLoad(*path, saved, openError),
                                     LOAD_FAILED_CAPTION);
        return;
    }
    if (!saved->complete &&
        !confirmed(scene, askLoadInPart(*path, *saved).c_str(), LOAD_IN_PART_CAPTION)) {
        return;
    }
    scene.replaceWith(*saved);
}

// A stale entry (another program, or this one moved) reads as none: choosing the item writes
// this program's.
void toggleStartWithDesktop(Scene& scene) {
    Platform& platform = scene.platform();
    const bool on = !platform.startsWithDesktop();
    if (!platform.setStartWithDesktop(on)) {
        platform.showMessage(on ? START_WITH_DESKTOP_NOT_SET : START_WITH_DESKTOP_NOT_CLEARED,
                             START_WITH_DESKTOP_LABEL);
    }
}

MenuItem paletteItem(const std::optional<int>& inUse, CommandId id, const wchar_t* label) {
    return {id, label, MenuMark::Radio, inUse == static_cast<int>(id)};
}

}  // namespace

#ifdef _WIN32
const wchar_t* const START_WITH_DESKTOP_LABEL = L"Start with Windows";
#else
const wchar_t* const START_WITH_DESKTOP_LABEL = L"Start at login";
#endif

void buildTrayMenu(const Scene& scene, MenuItem (&items)[MENU_ITEM_COUNT]) {
    const MenuItem gravity = scene.gravityOn() ? MenuItem{CMD_GRAVITY_OFF, L"Turn Gravity OFF"}
                                               : MenuItem{CMD_GRAVITY_ON, L"Turn Gravity ON"};
    const MenuItem debug = scene.debugOverlayOn()
                               ? MenuItem{CMD_DEBUG_DRAW_OFF, L"Turn Debug Draw OFF"}
                               : MenuItem{CMD_DEBUG_DRAW_ON, L"Turn Debug Draw ON"};
    const std::optional<int> palette = scene.paletteInUse();
    const MenuItem separator{0, nullptr};
    const MenuItem menu[MENU_ITEM_COUNT] = {
        paletteItem(palette, CMD_BASIC_COLORS, L"Basic Colors"),
        paletteItem(palette, CMD_AMETHYST, L"Amethyst"),
        paletteItem(palette, CMD_TOPAZ, L"Topaz"),
        paletteItem(palette, CMD_PERIDOT, L"Peridot"),
        separator,
        gravity,
        debug,
        separator,
        {CMD_RESET, L"Reset"},
        {CMD_SAVE, L"Save"},
        {CMD_LOAD, L"Load"},
        separator,
        {CMD_START_WITH_DESKTOP, START_WITH_DESKTOP_LABEL, MenuMark::Check,
         scene.platform().startsWithDesktop()},
        separator,
        {CMD_EXIT, L"Exit"},
    };
    std::copy(std::begin(menu), std::end(menu), std::begin(items));
}

void dispatchCommand(Scene& scene, uint32_t id) {
    scene.wake();
    switch (id) {
        case CMD_BASIC_COLORS:
        case CMD_AMETHYST:
        case CMD_TOPAZ:
        case CMD_PERIDOT:
            scene.choosePalette(static_cast<int>(id));
            return;
        case CMD_RESET:
            resetScene(scene);
            return;
        case CMD_SAVE:
            saveSceneAs(scene);
            return;
        case CMD_LOAD:
            loadScene(scene);
            return;
        case CMD_EXIT:
            scene.quit();
            return;
        case CMD_GRAVITY_ON:
            scene.setGravity(true);
            return;
        case CMD_GRAVITY_OFF:
            scene.setGravity(false);
            return;
        case CMD_THUMB_GRAVITY:
            scene.setGravity(!scene.gravityOn());
            return;
        case CMD_DEBUG_DRAW_ON:
            scene.setDebugOverlay(true);
            return;
        case CMD_DEBUG_DRAW_OFF:
            scene.setDebugOverlay(false);
            return;
        case CMD_START_WITH_DESKTOP:
            toggleStartWithDesktop(scene);
            return;
        default:
            break;
    }
    scene.platform().showMessage(L"You pressed option:" + std::to_wstring(id), L"Klotterin Alert");
}
