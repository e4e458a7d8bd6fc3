#include "platform/headless/headless_platform.h"

#include "physics/pixel_point.h"

#include <cstdlib>

HeadlessPlatform headless;

namespace {

std::wstring widen(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c != '\0'; ++c) {
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    return wide;
}

std::optional<std::wstring> dataHomeFromEnvironment() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome) {
        return widen(dataHome);
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return widen(home) + L"/.local/share";
    }
    return std::nullopt;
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

void HeadlessPlatform::reset() {
    *this = HeadlessPlatform{};
    knownFolder = dataHomeFromEnvironment();
}

namespace platform {

#ifdef _WIN32
const wchar_t PATH_SEPARATOR = L'\\';
#else
const wchar_t PATH_SEPARATOR = L'/';
#endif

std::optional<ScreenRect> taskbarRect() { return headless.taskbar; }

PixelPoint cursorPosition() { return {headless.cursorX, headless.cursorY}; }

void presentFrame(const FrameBuffer&) { ++headless.framesPresented; }

void playSound(int resourceId) { headless.soundsPlayed.push_back(resourceId); }

void showMessage(const std::wstring& text, const std::wstring& caption) {
    headless.messages.push_back({text, caption});
}

bool askYesNo(const std::wstring& text, const std::wstring& caption) {
    headless.questions.push_back({text, caption});
    return takeFront(headless.yesNoAnswers).value_or(false);
}

std::optional<std::wstring> chooseSaveFile() { return takeFront(headless.saveFileAnswers); }

std::optional<std::wstring> chooseOpenFile() { return takeFront(headless.openFileAnswers); }

std::optional<std::wstring> knownFolderPath() { return headless.knownFolder; }

void debugOutput(const std::wstring& text) { headless.debugLines.push_back(text); }

}  // namespace platform
