#include "platform/headless/headless_platform.h"

#include "app/notices.h"
#include "persist/user_folders.h"
#include "persist/utf8.h"

#include <cstdlib>

namespace {

// Environment paths are UTF-8 on Linux.
std::optional<std::wstring> dataHomeFromEnvironment() {
    return xdgDataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

template <typename T>
std::optional<T> takeFront(std::deque<T>& queue) {
    if (queue.empty()) {
        return std::nullopt;
    }
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() : knownFolder(dataHomeFromEnvironment()) {}

Desktop oneMonitorDesktop(int32_t width, int32_t height, int32_t panelHeight) {
    return monitorsInARow(1, width, height, panelHeight);
}

Desktop monitorsInARow(int32_t count, int32_t width, int32_t height, int32_t panelHeight,
                       int32_t drop) {
    Desktop desktop;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = i * width;
        const int32_t top = i * drop;
        desktop.monitors.push_back({{left, top, left + width, top + height},
                                    {left, top, left + width, top + height - panelHeight},
                                    i == 0});
    }
    return desktop;
}

void HeadlessPlatform::presentFrame(size_t tile, const FrameBuffer&, const ScreenRect& changed) {
    ++framesPresented;
    lastPresentedTile = tile;
    lastPresentedArea = changed;
}

void HeadlessPlatform::playSound(int resourceId) {
    soundsPlayed.push_back(resourceId);
}

void HeadlessPlatform::openModal() {
    if (whileOpen) {
        whileOpen();
    }
}

void HeadlessPlatform::showMessage(const std::wstring& text, const std::wstring& caption) {
    messages.push_back({text, caption});
    openModal();
}

bool HeadlessPlatform::askYesNo(const std::wstring& text, const std::wstring& caption) {
    questions.push_back({text, caption});
    openModal();
    return takeFront(yesNoAnswers).value_or(false);
}

std::optional<std::wstring> HeadlessPlatform::chooseSaveFile(const std::wstring& sceneFile) {
    dialogFiles.push_back(sceneFile);
    openModal();
    return takeFront(saveFileAnswers);
}

std::optional<std::wstring> HeadlessPlatform::chooseOpenFile(const std::wstring& sceneFile) {
    dialogFiles.push_back(sceneFile);
    openModal();
    return takeFront(openFileAnswers);
}

void HeadlessPlatform::showNotice(const Notice& notice) {
    notices.push_back({notice.text, notice.title});
}

bool HeadlessPlatform::startsWithDesktop() {
    return startEntry;
}

bool HeadlessPlatform::setStartWithDesktop(bool on) {
    if (startEntryChangeable) {
        startEntry = on;
    }
    return startEntryChangeable;
}

std::optional<std::wstring> HeadlessPlatform::whyNotStartWithDesktop() {
    return startRefusal;
}

std::optional<std::wstring> HeadlessPlatform::knownFolderPath() {
    return knownFolder;
}

WorkingDirectory HeadlessPlatform::workingDirectory() {
    return workingFolder;
}

void HeadlessPlatform::debugOutput(const std::wstring& text) {
    debugLines.push_back(text);
}
