#pragma once

// The user's data folder ($XDG_DATA_HOME, else ~/.local/share), where the scene, its lock and
// the icons written for the desktop go. Read from this process's environment each time: GLib
// always gives a home.

#include <optional>
#include <string>

// In the file system's bytes (UTF-8).
std::optional<std::string> userDataFolder();
// As the core's paths are.
std::optional<std::wstring> userDataPath();
