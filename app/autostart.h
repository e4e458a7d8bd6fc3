#pragma once

// The per-user entry that starts the program with the desktop session: the command it holds
// and whether an entry found names this program. The shells read and write the entry itself.

#include <string>
#include <string_view>

// The Windows Run value for the program at this full path: the path in quotes, so that a
// path with spaces names one program.
std::wstring runValueFor(std::wstring_view program);
// Whether a command line starts the program at this path, which Windows compares without
// regard to case: the path alone, quoted or not, or followed by arguments.
bool commandStartsProgram(std::wstring_view command, std::wstring_view program);
