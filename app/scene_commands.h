#pragma once

#include "persist/save_file.h"

#include <optional>
#include <string>
#include <system_error>

class Platform;

// What the tray menu's and the thumbnail's commands ask of the scene, on the main thread.
class SceneCommands {
public:
    virtual Platform& platform() const = 0;
    // The program runs until quit; it never runs again. Any thread.
    virtual bool running() const = 0;
    virtual void quit() = 0;
    // The scene replaced by a fresh spawn or by a file's, brought inside the screen and shown.
    virtual void respawn() = 0;
    virtual void replaceWith(const SceneData& data) = 0;
    virtual void choosePalette(int paletteId) = 0;
    virtual std::optional<int> paletteInUse() const = 0;
    virtual bool gravityOn() const = 0;
    virtual void setGravity(bool on) = 0;
    // The debug overlay shows at once.
    virtual bool debugOverlayOn() const = 0;
    virtual void setDebugOverlay(bool on) = 0;
    // Writes the scene to path, making the save folder first; false when it was not written,
    // which a message box then names with its reason.
    virtual bool saveTo(const std::wstring& path) = 0;
    // The same without the box: why it was not written, clear when it was.
    virtual std::error_code writeScene(const std::wstring& path) = 0;
    // The file the scene is read from at the start and saved to at the exit; none before
    // the start.
    virtual const std::wstring& sceneFile() const = 0;
    // The scene changed outside a pass (a command, a dialog's outcome): the next pass runs.
    virtual void wake() = 0;

protected:
    ~SceneCommands() = default;
};
