#pragma once

// The per-user entry that starts the program with the desktop session: the command it holds
// and whether an entry found names this program. The shells read and write the entry itself.

#include <optional>
#include <string>
#include <string_view>

// The Windows Run value for the program at this full path: the path in quotes, so that a
// path with spaces names one program.
std::wstring runValueFor(std::wstring_view program);
// Whether a command line starts the program at this path, which Windows compares without
// regard to case: the path alone, quoted or not, or followed by arguments.
bool commandStartsProgram(std::wstring_view command, std::wstring_view program);

// The autostart desktop entry (klotterin.desktop) for the program at this path, UTF-8 bytes
// as the file holds them: the path quoted and escaped as its Exec key needs, and the icon (a
// name in the icon theme, or a file's full path) escaped as a string value. Nothing for a
// program or icon with a control character, which no key can carry.
std::optional<std::string> desktopEntryFor(std::string_view program, std::string_view icon);
// Whether the desktop entry's text starts the program at this path: its Exec key's first
// argument, unescaped, is the path, and the entry is not hidden (deleted, as the desktop
// sees it).
bool desktopEntryStartsProgram(std::string_view entry, std::string_view program);
