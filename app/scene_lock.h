#pragma once

// The lock beside the standard save file that the native program and Klotterin.exe both take
// for as long as they run: each program's own one-copy lock is its own system's (a named
// mutex, a lock in the user's runtime folder), which the other cannot see, but both see the
// one folder when Klotterin.exe runs under Wine in the native program's save folder, as
// scripts/run.sh starts it.

#include "persist/save_location.h"

#include <optional>
#include <string>

// The lock file's path beside the standard save file of the place the scene is saved in for
// the known application-data folder and, where that cannot be had, the working directory.
std::wstring sceneLockPathFor(const std::optional<std::wstring>& knownFolder,
                              const WorkingDirectory& workingDirectory);
