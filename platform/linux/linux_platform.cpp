/*
 * Passes the platform's services on to the Linux pieces that do the work. Sounds and dialogs go to
 * the two objects held as members, while notices, the autostart entry and the data folder go to
 * free functions, so no state for those is kept here. Results come back to the caller as they are.
 */
#include "platform/linux/linux_platform.h"

#include "persist/utf8.h"
#include "platform/linux/autostart_entry.h"
#include "platform/linux/desktop_notice.h"
#include "platform/linux/user_data_folder.h"

#include <cstdio>

void LinuxPlatform::playSound(int resourceId) {
    sounds_.play(resourceId);
}

void LinuxPlatform::showMessage(const std::wstring& text, const std::wstring& caption) {
    dialogs_.showMessage(text, caption);
}

bool LinuxPlatform::askYesNo(const std::wstring& text, const std::wstring& caption) {
    return dialogs_.askYesNo(text, caption);
}

std::optional<std::wstring> LinuxPlatform::chooseSaveFile(const std::wstring& sceneFile) {
    return dialogs_.chooseSaveFile(sceneFile);
}

std::optional<std::wstring> LinuxPlatform::chooseOpenFile(const std::wstring& sceneFile) {
    return dialogs_.chooseOpenFile(sceneFile);
}

void LinuxPlatform::showNotice(const Notice& notice) {
    showDesktopNotice(notice);
}

bool LinuxPlatform::startsWithDesktop() {
    return autostartEntryStartsProgram();
}

bool LinuxPlatform::setStartWithDesktop(bool on) {
    return setAutostartEntry(on);
}

std::optional<std::wstring> LinuxPlatform::whyNotStartWithDesktop() {
    return whyAutostartEntryCannotStart();
}

std::optional<std::wstring> LinuxPlatform::knownFolderPath() {
    return userDataPath();
}

void LinuxPlatform::debugOutput(const std::wstring& text) {
    // The text goes out as UTF-8 without a newline added, so a caller that wants one puts it in
    // the text.
    std::fputs(toUtf8(text).c_str(), stderr);
}
