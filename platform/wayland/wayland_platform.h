#pragma once

#include "app/platform.h"
#include "platform/x11/x11_shell.h"

class WaylandShell;

// The services of the seam on Wayland: the frame goes to the overlay's surfaces; boxes,
// dialogs, notices, sounds and the start with the session are the toolkit's and ALSA's, as
// on X11.
class WaylandPlatform final : public Platform {
public:
    explicit WaylandPlatform(WaylandShell& shell) : shell_(shell) {}

    void presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) override;
    void playSound(int resourceId) override { linux_.playSound(resourceId); }
    void showMessage(const std::wstring& text, const std::wstring& caption) override {
        linux_.showMessage(text, caption);
    }
    bool askYesNo(const std::wstring& text, const std::wstring& caption) override {
        return linux_.askYesNo(text, caption);
    }
    std::optional<std::wstring> chooseSaveFile() override { return linux_.chooseSaveFile(); }
    std::optional<std::wstring> chooseOpenFile() override { return linux_.chooseOpenFile(); }
    void showNotice(const Notice& notice) override { linux_.showNotice(notice); }
    bool startsWithDesktop() override { return linux_.startsWithDesktop(); }
    bool setStartWithDesktop(bool on) override { return linux_.setStartWithDesktop(on); }
    std::optional<std::wstring> knownFolderPath() override { return linux_.knownFolderPath(); }
    void debugOutput(const std::wstring& text) override { linux_.debugOutput(text); }

private:
    WaylandShell& shell_;
    X11Platform linux_;
};
