#pragma once

// The per-user entry that starts the program with the desktop session: the command it holds
// and whether an entry found names this program. The shells read and write the entry itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Windows Run value for the program at this full path: the path in quotes, so that a
// path with spaces names one program.
std::wstring runValueFor(std::wstring_view program);
// Whether a command line starts the program at this path, which Windows compares without
// regard to case: the path alone, quoted or not, or followed by arguments.
bool commandStartsProgram(std::wstring_view command, std::wstring_view program);

// Whether Windows starts the Run value, by the mark Task Manager and Settings keep for it in
// Explorer\StartupApproved\Run (REG_BINARY, a state byte then when it was switched off): no
// mark, or a state byte with its lowest bit clear (2, 6), lets it start; 3 and 7 are "disabled".
bool startupApprovalAllows(const std::optional<std::vector<uint8_t>>& mark);

// Why the desktop could not start the program at this path from an entry, if it could not,
// as a message that names the path. GLib reads an entry that is not UTF-8 as
// none, and checks the program named before it expands the Exec key's field codes, so a
// path with a percent sign never starts.
std::optional<std::wstring> whyDesktopCannotStart(std::string_view program);

// The autostart desktop entry (klotterin.desktop) for the program at this path, UTF-8 bytes
// as the file holds them: the path quoted and escaped as its Exec key needs, and the icon (a
// name in the icon theme, or a file's full path) escaped as a string value. Nothing for a
// path the desktop could not start.
std::optional<std::string> desktopEntryFor(std::string_view program, std::string_view icon);
// Whether the desktop entry's text starts the program at this path, read as GLib reads it:
// every line a group, a key, a comment or blank; an application (Type) not hidden (deleted,
// as the desktop sees it); the last Exec key UTF-8, and its first word, unescaped as a key
// file's string and parsed as a shell's word, the path without a field code.
bool desktopEntryStartsProgram(std::string_view entry, std::string_view program);
