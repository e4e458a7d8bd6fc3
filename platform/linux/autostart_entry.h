#pragma once

// The desktop entry in the user's autostart folder that starts this program at login.

#include <optional>
#include <string>

// Whether there is one that names this program as it is now.
bool autostartEntryStartsProgram();
// Writes (on) or removes it; false when that failed.
bool setAutostartEntry(bool on);
// Why the desktop could not start this program from an entry, if it could not.
std::optional<std::wstring> whyAutostartEntryCannotStart();
