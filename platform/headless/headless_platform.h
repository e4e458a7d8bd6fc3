#pragma once

// The seam without a window system: tests, benchmarks and the headless driver set what the
// system would report (taskbar, cursor, dialog answers, known folder) and read back what
// the core asked of it (frames presented, sounds, boxes, debugger output).

#include "platform/platform.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

struct HeadlessMessage {
    std::wstring text;
    std::wstring caption;
};

struct HeadlessPlatform {
    // What the system reports.
    std::optional<ScreenRect> taskbar;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    // Answers for the next questions and dialogs, taken from the front; a question with no
    // answer queued is answered No, a dialog is cancelled.
    std::deque<bool> yesNoAnswers;
    std::deque<std::wstring> saveFileAnswers;
    std::deque<std::wstring> openFileAnswers;
    // The known folder; none makes the lookup fail.
    std::optional<std::wstring> knownFolder;

    // What the core asked for.
    int framesPresented = 0;
    std::vector<int> soundsPlayed;
    std::vector<HeadlessMessage> messages;
    std::vector<HeadlessMessage> questions;
    std::vector<std::wstring> debugLines;

    // Back to the start: no taskbar, cursor at (0, 0), nothing queued or recorded, and the
    // known folder from the environment (XDG_DATA_HOME, else HOME/.local/share).
    void reset();
};

extern HeadlessPlatform headless;
