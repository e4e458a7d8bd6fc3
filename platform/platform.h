#pragma once

// The few services the portable core asks of the system. platform/win32 implements them
// with the Windows calls; platform/headless implements them for tests, benchmarks and the
// headless driver, and records what was asked of it.

#include <cstdint>
#include <optional>
#include <string>

struct FrameBuffer;
struct PixelPoint;

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

namespace platform {

// The separator between folder and file names in wide paths.
extern const wchar_t PATH_SEPARATOR;

// The taskbar's window rectangle, if there is a taskbar whose rectangle can be read.
std::optional<ScreenRect> taskbarRect();
// The cursor position in physical screen pixels, read now.
PixelPoint cursorPosition();
// Shows the frame buffer on screen (the layered window on Windows).
void presentFrame(const FrameBuffer& frame);
// Plays a sound resource (107 to 114) asynchronously; failures are silent.
void playSound(int resourceId);

// Modal boxes without an owner. askYesNo returns true for Yes.
void showMessage(const std::wstring& text, const std::wstring& caption);
bool askYesNo(const std::wstring& text, const std::wstring& caption);
// The Save and Open dialogs; nothing when cancelled.
std::optional<std::wstring> chooseSaveFile();
std::optional<std::wstring> chooseOpenFile();

// The per-user application-data folder, without a trailing separator.
std::optional<std::wstring> knownFolderPath();
void debugOutput(const std::wstring& text);

}  // namespace platform
