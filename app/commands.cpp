#include "app/commands.h"

#include "app/notices.h"
#include "app/platform.h"
#include "app/save_messages.h"
#include "app/scene_commands.h"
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
bool confirmed(SceneCommands& scene, const wchar_t* text, const wchar_t* caption) {
    return scene.platform().askYesNo(text, caption) && scene.running();
}

std::optional<std::wstring> chosen(const SceneCommands& scene, std::optional<std::wstring> path) {
    return scene.running() ? path : std::nullopt;
}

// A command from the menu asks what it needs and shows what went wrong; one from outside the
// menu has its file given and returns why it was not carried out.
using Failure = std::optional<std::wstring>;

Failure resetScene(SceneCommands& scene, bool fromMenu) {
    if (fromMenu &&
        !confirmed(scene, L"Are you sure you want to reset your klots? This cannot be undone.",
                   L"Reset Your Klots?")) {
        return std::nullopt;
    }
    scene.respawn();
    return std::nullopt;
}

bool fileExists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::exists(toFilePath(path), error);
}

Failure saveSceneAs(SceneCommands& scene, const std::wstring* given) {
    if (given != nullptr) {
        const std::error_code error = scene.writeScene(*given);
        return error ? Failure(describeFailedSave(*given, error)) : std::nullopt;
    }
    const auto path = chosen(scene, scene.platform().chooseSaveFile(scene.sceneFile()));
    if (!path) {
        return std::nullopt;
    }
    if (fileExists(*path) &&
        !confirmed(scene, L"This file already exists, are you sure you want to overwrite it?",
                   L"Overwrite Save File?")) {
        return std::nullopt;
    }
    scene.saveTo(*path);
    return std::nullopt;
}

// Where a file reads only in part, the menu asks whether to take what reads; a command from
// outside cannot be asked, so it leaves the scene as it was.
Failure loadScene(SceneCommands& scene, const std::wstring* given) {
    const auto path = given != nullptr
                          ? std::optional<std::wstring>(*given)
                          : chosen(scene, scene.platform().chooseOpenFile(scene.sceneFile()));
    if (!path) {
        return std::nullopt;
    }
    std::error_code openError;
    const std::optional<SceneData> saved = readSaveFileAt(*path, openError);
    // The scene and the switches stay as they were unless the file holds a scene; one whose
    // beginning reads gives what reads, if the user wants that.
    if (!saved || !saved->recognised) {
        const std::wstring why = describeFailedLoad(*path, saved, openError);
        if (given != nullptr) {
            return why;
        }
        scene.platform().showMessage(why, LOAD_FAILED_CAPTION);
        return std::nullopt;
    }
    if (!saved->complete && given != nullptr) {
        return describeNotLoadedInPart(*path, *saved);
    }
    if (!saved->complete &&
        !confirmed(scene, askLoadInPart(*path, *saved).c_str(), LOAD_IN_PART_CAPTION)) {
        return std::nullopt;
    }
    scene.replaceWith(*saved);
    return std::nullopt;
}

// A stale entry (another program, or this one moved) reads as none: choosing the item writes
// this program's.
void toggleStartWithDesktop(SceneCommands& scene) {
    Platform& platform = scene.platform();
    const bool on = !platform.startsWithDesktop();
    if (const std::optional<std::wstring> why =
            on ? platform.whyNotStartWithDesktop() : std::nullopt) {
        platform.showMessage(*why, START_WITH_DESKTOP_LABEL);
        return;
    }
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

void buildTrayMenu(const SceneCommands& scene, MenuItem (&items)[MENU_ITEM_COUNT]) {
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

namespace {

// The one dispatch of every command; given is the file of a command from outside the menu,
// none for the menu's.
Failure runCommand(SceneCommands& scene, uint32_t id, const std::wstring* given) {
    scene.wake();
    switch (id) {
        case CMD_BASIC_COLORS:
        case CMD_AMETHYST:
        case CMD_TOPAZ:
        case CMD_PERIDOT:
            scene.choosePalette(static_cast<int>(id));
            return std::nullopt;
        case CMD_RESET:
            return resetScene(scene, given == nullptr);
        case CMD_SAVE:
            return saveSceneAs(scene, given);
        case CMD_LOAD:
            return loadScene(scene, given);
        case CMD_EXIT:
            scene.quit();
            return std::nullopt;
        case CMD_GRAVITY_ON:
            scene.setGravity(true);
            return std::nullopt;
        case CMD_GRAVITY_OFF:
            scene.setGravity(false);
            return std::nullopt;
        case CMD_THUMB_GRAVITY:
            scene.setGravity(!scene.gravityOn());
            return std::nullopt;
        case CMD_DEBUG_DRAW_ON:
            scene.setDebugOverlay(true);
            return std::nullopt;
        case CMD_DEBUG_DRAW_OFF:
            scene.setDebugOverlay(false);
            return std::nullopt;
        case CMD_START_WITH_DESKTOP:
            toggleStartWithDesktop(scene);
            return std::nullopt;
        case CMD_SECOND_START:
            scene.platform().showNotice(ALREADY_RUNNING_NOTICE);
            return std::nullopt;
        default:
            break;
    }
    const std::wstring what = L"You pressed option:" + std::to_wstring(id);
    if (given != nullptr) {
        return what;
    }
    scene.platform().showMessage(what, L"Klotterin Alert");
    return std::nullopt;
}

}  // namespace

void dispatchCommand(SceneCommands& scene, uint32_t id) {
    runCommand(scene, id, nullptr);
}

std::optional<std::wstring> dispatchCommand(SceneCommands& scene, uint32_t id,
                                            const std::wstring& file) {
    return runCommand(scene, id, &file);
}
