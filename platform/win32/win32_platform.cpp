#ifdef _WIN32

#include "platform/win32/win32_shell.h"

#include <knownfolders.h>
#include <mmsystem.h>
#include <shlobj.h>

void Win32Platform::playSound(int resourceId) {
    // Returns at once, so the caller does not wait for the sound to end; a new sound cuts off one
    // still playing.
    PlaySoundW(MAKEINTRESOURCEW(resourceId), shell_.instance, SND_RESOURCE | SND_ASYNC);
}

// Owned by a topmost window, the box is topmost itself. The owner is disabled while the box is
// open and takes the foreground when it closes: never the overlay (see Win32Shell).
int showBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return MessageBoxW(owner, text, caption, type | MB_TOPMOST | MB_SETFOREGROUND);
}

void Win32Platform::showMessage(const std::wstring& text, const std::wstring& caption) {
    showBox(shell_.hiddenOwner, text.c_str(), caption.c_str(), MB_OK);
}

bool Win32Platform::askYesNo(const std::wstring& text, const std::wstring& caption) {
    return showBox(shell_.hiddenOwner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

void Win32Platform::showNotice(const Notice& notice) {
    showTrayBalloon(shell_, notice);
}

std::optional<std::wstring> Win32Platform::knownFolderPath() {
    PWSTR path = nullptr;
    std::optional<std::wstring> folder;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_AppDataProgramData, KF_FLAG_CREATE, nullptr, &path))) {
        folder = std::wstring(path);
    }
    // Needed after a failed lookup too; a null path is ignored.
    CoTaskMemFree(path);
    return folder;
}

namespace {

std::wstring workingDirectoryPath() {
    std::wstring path(GetCurrentDirectoryW(0, nullptr), L'\0');
    path.resize(GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data()));
    while (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

// The system folder of this process and, for a 32-bit one on 64-bit Windows, the folder its
// files come from.
bool isSystemFolder(const std::wstring& path) {
    for (auto* folderOf : {GetSystemDirectoryW, GetSystemWow64DirectoryW}) {
        wchar_t folder[MAX_PATH] = {};
        const UINT length = folderOf(folder, MAX_PATH);
        if (length > 0 && length < MAX_PATH && lstrcmpiW(folder, path.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// A file made there and gone again at once.
bool canWriteIn(const std::wstring& folder) {
    const std::wstring probe =
        folder + L"\\Klotterin-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

std::optional<std::wstring> localAppData() {
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring folder(size, L'\0');
    folder.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), size));
    return folder;
}

}  // namespace

WorkingDirectory Win32Platform::workingDirectory() {
    const std::wstring path = workingDirectoryPath();
    return {isSystemFolder(path), canWriteIn(path), localAppData()};
}

void Win32Platform::debugOutput(const std::wstring& text) {
    OutputDebugStringW(text.c_str());
}

#endif  // _WIN32
