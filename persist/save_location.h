#pragma once

#include <optional>
#include <string>

// The path made absolute against the working directory of now; as it stands if that fails.
std::wstring absolutePath(const std::wstring& path);

// The per-user product folder under the known application-data folder, ending in a
// separator; the working directory when the known folder cannot be had.
std::wstring saveFolderFor(const std::optional<std::wstring>& knownFolder);
// The save folder followed by "gamestate.klot".
std::wstring standardSavePathIn(const std::wstring& saveFolder);
// The file for the automatic load at start and save at exit: the first of the standard
// save file, "gamestate.klot" and "gamestate.db" that opens for reading, else the standard
// save file. Made absolute, so that the file stays the same whatever the working directory
// becomes later.
std::wstring defaultSavePathFor(const std::wstring& standardPath);
