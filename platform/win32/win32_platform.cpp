/*
 * Carries out some of the scene's platform requests through Windows calls: sounds, message boxes,
 * tray notices, a folder lookup and debug text.
 */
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

void Win32Platform::showMessage(const std::wstring& text, const std::wstring& caption) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

bool Win32Platform::askYesNo(const std::wstring& text, const std::wstring& caption) {
    // A box that cannot be shown returns 0, which counts as no.
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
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

void Win32Platform::debugOutput(const std::wstring& text) {
    OutputDebugStringW(text.c_str());
}

#endif  // _WIN32
