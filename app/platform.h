#pragma once

// The few services the scene asks of the system. platform/win32 implements them with the
// Windows calls, platform/linux with the Linux desktop's (each Linux shell adds its present);
// platform/headless implements them for tests, benchmarks and the headless driver, and
// records what was asked of it. What the shell measures of the screen it hands to the scene
// itself (app/desktop.h).

#include "klots/sound_player.h"
#include "persist/save_location.h"
#include "physics/pixel_point.h"

#include <cstddef>
#include <optional>
#include <string>

struct FrameBuffer;
struct Notice;

class Platform : public SoundPlayer {
public:
    // Shows one tile of the frame on screen (the tile'th of frameTilesOf the desktop, whose
    // pixels `frame` holds); only the pixels inside `changed`, in the tile's own pixels, differ
    // from those last shown. The frame stays the scene's: the shell copies what it needs
    // before it returns.
    virtual void presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) = 0;

    // Modal boxes without an owner. askYesNo returns true for Yes.
    virtual void showMessage(const std::wstring& text, const std::wstring& caption) = 0;
    virtual bool askYesNo(const std::wstring& text, const std::wstring& caption) = 0;
    // The Save and Open dialogs, opened in the folder of the scene's file with its name
    // filled in (none when it has none); nothing when cancelled.
    virtual std::optional<std::wstring> chooseSaveFile(const std::wstring& sceneFile) = 0;
    virtual std::optional<std::wstring> chooseOpenFile(const std::wstring& sceneFile) = 0;

    // A note from the tray icon that goes by itself; nothing where the system shows none.
    virtual void showNotice(const Notice& notice) = 0;

    // The per-user entry that starts this program with the desktop session: whether there is
    // one that names this program as it is now, and writing (on) or removing it; false when
    // that failed. Nothing else writes or removes it.
    virtual bool startsWithDesktop() = 0;
    virtual bool setStartWithDesktop(bool on) = 0;
    // Why the desktop could not start this program from where it is, as a message, if it
    // could not: asked before an entry is written. Where any path can be started, never.
    virtual std::optional<std::wstring> whyNotStartWithDesktop() { return std::nullopt; }

    // The per-user application-data folder, without a trailing separator.
    virtual std::optional<std::wstring> knownFolderPath() = 0;
    // What serves in its place where it is missing; a system without a system folder keeps
    // this plain working directory.
    virtual WorkingDirectory workingDirectory() { return {}; }
    virtual void debugOutput(const std::wstring& text) = 0;

protected:
    ~Platform() = default;
};
