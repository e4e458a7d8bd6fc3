#ifdef _WIN32

#include "platform/win32/win32_shell.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <mmsystem.h>
#include <shlobj.h>

std::optional<ScreenRect> Win32Platform::taskbarRect() {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    RECT rect{};
    if (!taskbar || !GetWindowRect(taskbar, &rect)) {
        return std::nullopt;
    }
    return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

PixelPoint cursorPosition() {
    POINT point{};
    GetPhysicalCursorPos(&point);
    return {point.x, point.y};
}

void Win32Platform::playSound(int resourceId) {
    PlaySoundA(MAKEINTRESOURCEA(resourceId), shell.instance, SND_RESOURCE | SND_ASYNC);
}

void Win32Platform::showMessage(const std::wstring& text, const std::wstring& caption) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

bool Win32Platform::askYesNo(const std::wstring& text, const std::wstring& caption) {
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

namespace {

constexpr DWORD PATH_BUFFER = 260;

std::optional<std::wstring> runFileDialog(bool save) {
    wchar_t file[PATH_BUFFER] = {};
    OPENFILENAMEW dialog{};
    static_assert(sizeof(dialog) == 88);
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = shell.hwnd;
    dialog.lpstrFile = file;
    dialog.nMaxFile = PATH_BUFFER;
    dialog.lpstrDefExt = L"klot";
    BOOL chosen;
    if (save) {
        dialog.lpstrFilter = L".klot\0*.klot\0";
        dialog.nFilterIndex = 0;
        dialog.Flags = OFN_PATHMUSTEXIST;
        chosen = GetSaveFileNameW(&dialog);
    } else {
        dialog.lpstrFilter = L"Klot\0*.klot\0Text\0*.TXT\0All\0*.*\0";
        dialog.nFilterIndex = 1;
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        chosen = GetOpenFileNameW(&dialog);
    }
    if (chosen != TRUE) {
        return std::nullopt;
    }
    return std::wstring(file);
}

}  // namespace

std::optional<std::wstring> Win32Platform::chooseSaveFile() {
    return runFileDialog(true);
}

std::optional<std::wstring> Win32Platform::chooseOpenFile() {
    return runFileDialog(false);
}

std::optional<std::wstring> Win32Platform::knownFolderPath() {
    PWSTR path = nullptr;
    std::optional<std::wstring> folder;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_AppDataProgramData, KF_FLAG_CREATE, nullptr, &path))) {
        folder = std::wstring(path);
    }
    CoTaskMemFree(path);
    return folder;
}

void Win32Platform::debugOutput(const std::wstring& text) {
    OutputDebugStringW(text.c_str());
}

#endif  // _WIN32
