#pragma once

#include <string>

// The per-user product folder, ending in a separator; the working directory when the
// known folder cannot be had.
std::wstring saveFolder();
// The save folder followed by "gamestate.klot".
std::wstring standardSavePath();
// The file for the automatic load at start and save at exit: the first of the standard
// save file, "gamestate.klot" and "gamestate.db" that opens for reading, else the standard
// save file.
std::wstring defaultSavePath();
