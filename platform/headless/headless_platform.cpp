#include "platform/headless/headless_platform.h"

#include "physics/pixel_point.h"

#include <cstdlib>

HeadlessPlatform headless;

namespace {

// Bytes after a UTF-8 lead byte, or -1 for a byte that cannot lead.
int continuationCount(unsigned char lead) {
    if (lead < 0x80)
        return 0;
    if ((lead & 0xE0) == 0xC0)
        return 1;
    if ((lead & 0xF0) == 0xE0)
        return 2;
    if ((lead & 0xF8) == 0xF0)
        return 3;
    return -1;
}

// Environment paths are UTF-8 on Linux: each sequence becomes one wide character, and a
// malformed one U+FFFD. Windows hands ANSI bytes, taken as they are.
std::wstring widen(const char* text) {
    std::wstring wide;
    const auto* c = reinterpret_cast<const unsigned char*>(text);
    while (*c != 0) {
        const int extra = sizeof(wchar_t) < 4 ? 0 : continuationCount(*c);
        char32_t code = extra <= 0 ? *c : *c & (0x3Fu >> extra);
        bool valid = extra >= 0;
        ++c;
        for (int i = 0; valid && i < extra; ++i) {
            valid = (*c & 0xC0) == 0x80;
            if (valid) {
                code = (code << 6) | (*c++ & 0x3Fu);
            }
        }
        wide.push_back(valid ? static_cast<wchar_t>(code) : static_cast<wchar_t>(0xFFFD));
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

std::optional<ScreenRect> taskbarRect() {
    return headless.taskbar;
}

PixelPoint cursorPosition() {
    return {headless.cursorX, headless.cursorY};
}

void presentFrame(const FrameBuffer&) {
    ++headless.framesPresented;
}

void playSound(int resourceId) {
    headless.soundsPlayed.push_back(resourceId);
}

void showMessage(const std::wstring& text, const std::wstring& caption) {
    headless.messages.push_back({text, caption});
}

bool askYesNo(const std::wstring& text, const std::wstring& caption) {
    headless.questions.push_back({text, caption});
    return takeFront(headless.yesNoAnswers).value_or(false);
}

std::optional<std::wstring> chooseSaveFile() {
    return takeFront(headless.saveFileAnswers);
}

std::optional<std::wstring> chooseOpenFile() {
    return takeFront(headless.openFileAnswers);
}

std::optional<std::wstring> knownFolderPath() {
    return headless.knownFolder;
}

void debugOutput(const std::wstring& text) {
    headless.debugLines.push_back(text);
}

}  // namespace platform
