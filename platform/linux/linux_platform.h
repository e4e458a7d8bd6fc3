#pragma once

// The services of the seam that are the same under X11 and Wayland: the toolkit's boxes and
// dialogs, ALSA's sounds, desktop notifications, the autostart entry and the user's folders.
// Each desktop shell derives its own and adds the present.

#include "app/platform.h"
#include "platform/linux/alsa_sound.h"
#include "platform/linux/gtk_dialogs.h"

class LinuxPlatform : public Platform {
public:
    void playSound(int resourceId) final;
    void showMessage(const std::wstring& text, const std::wstring& caption) final;
    bool askYesNo(const std::wstring& text, const std::wstring& caption) final;
    std::optional<std::wstring> chooseSaveFile(const std::wstring& sceneFile) final;
    std::optional<std::wstring> chooseOpenFile(const std::wstring& sceneFile) final;
    void showNotice(const Notice& notice) final;
    bool startsWithDesktop() final;
    bool setStartWithDesktop(bool on) final;
    std::optional<std::wstring> whyNotStartWithDesktop() final;
    std::optional<std::wstring> knownFolderPath() final;
    void debugOutput(const std::wstring& text) final;

    GtkDialogs& dialogs() { return dialogs_; }
    const GtkDialogs& dialogs() const { return dialogs_; }
    AlsaSound& sounds() { return sounds_; }

protected:
    ~LinuxPlatform() = default;

private:
    GtkDialogs dialogs_;
    AlsaSound sounds_;
};
