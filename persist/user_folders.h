#pragma once

// The per-user folders of the XDG base directory rules, from the values the shells read of
// the environment.

#include <optional>
#include <string>
#include <string_view>

// Whether the rules take a path as a base directory: an absolute one; an empty or relative
// one they say to ignore.
bool isAbsolutePath(std::string_view path);

// A base directory variable's value as the rules take it: an absolute path as it stands;
// nothing for one unset, empty or relative.
std::optional<std::string> xdgBaseValue(const char* value);

// The folder the variable names, else home followed by the default below it
// ("/.local/share" for XDG_DATA_HOME, "/.config" for XDG_CONFIG_HOME); nothing without either.
std::optional<std::string> xdgBaseFolder(const char* value, const char* home,
                                         std::string_view belowHome);

// $XDG_DATA_HOME by those rules, as the wide path of a known folder (UTF-8 decoded).
std::optional<std::wstring> xdgDataHome(const char* value, const char* home);
