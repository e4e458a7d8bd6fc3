#pragma once

// The seam without a window system: tests, benchmarks and the headless driver set what the
// system would report (dialog answers, known folder) and read back what the scene asked of
// it (frames presented, sounds, boxes, debugger output).

#include "app/desktop.h"
#include "app/platform.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct HeadlessMessage {
    std::wstring text;
    std::wstring caption;
};

// One primary monitor of this size with a panel of panelHeight pixels along its bottom edge
// (none for 0), as the driver's options and the tests describe the screen.
Desktop oneMonitorDesktop(int32_t width, int32_t height, int32_t panelHeight = 0);
// As many such monitors side by side, the primary on the left, each `drop` pixels lower than
// the one left of it.
Desktop monitorsInARow(int32_t count, int32_t width, int32_t height, int32_t panelHeight = 0,
                       int32_t drop = 0);

class HeadlessPlatform final : public Platform {
public:
    // Nothing queued or recorded, and the known folder from the environment (XDG_DATA_HOME,
    // else HOME/.local/share).
    HeadlessPlatform();

    // What the system reports. Answers for the next questions and dialogs, taken from the front; a
    // question with no answer queued is answered No, a dialog is cancelled.
    std::deque<bool> yesNoAnswers;
    std::deque<std::wstring> saveFileAnswers;
    std::deque<std::wstring> openFileAnswers;
    // Runs inside every box and dialog before it answers, as a modal loop serves the hooks:
    // a test presses Esc there.
    std::function<void()> whileOpen;
    // The known folder; none makes the lookup fail.
    std::optional<std::wstring> knownFolder;
    // The working directory as the scene sees it where the known folder is missing.
    WorkingDirectory workingFolder;
    // The entry that starts the program with the desktop, naming this program or not, and
    // whether the system lets it be written or removed.
    bool startEntry = false;
    bool startEntryChangeable = true;
    // Why the desktop could not start this program, if it could not.
    std::optional<std::wstring> startRefusal;

    // What the scene asked for.
    int framesPresented = 0;
    // The tile the last present showed, and the part of it (in its own pixels) it said had
    // changed.
    size_t lastPresentedTile = 0;
    std::optional<ScreenRect> lastPresentedArea;
    std::vector<int> soundsPlayed;
    std::vector<HeadlessMessage> messages;
    std::vector<HeadlessMessage> questions;
    // Title and text of each tray notice.
    std::vector<HeadlessMessage> notices;
    std::vector<std::wstring> debugLines;
    // The scene's file each file dialog was opened with.
    std::vector<std::wstring> dialogFiles;

    void presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) override;
    void playSound(int resourceId) override;
    void showMessage(const std::wstring& text, const std::wstring& caption) override;
    bool askYesNo(const std::wstring& text, const std::wstring& caption) override;
    std::optional<std::wstring> chooseSaveFile(const std::wstring& sceneFile) override;
    std::optional<std::wstring> chooseOpenFile(const std::wstring& sceneFile) override;
    void showNotice(const Notice& notice) override;
    bool startsWithDesktop() override;
    bool setStartWithDesktop(bool on) override;
    std::optional<std::wstring> whyNotStartWithDesktop() override;
    std::optional<std::wstring> knownFolderPath() override;
    WorkingDirectory workingDirectory() override;
    void debugOutput(const std::wstring& text) override;

private:
    void openModal();
};
