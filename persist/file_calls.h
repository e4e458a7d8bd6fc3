#pragma once

// The system's calls behind the files the program writes, the one file of the core that makes
// them: so that no file is written through a name another user or program put there, and
// what is written survives a power cut.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

// A file made new for writing in binary mode, with these permissions where the system keeps
// them (the usual ones for a new file without). Nothing, and why in error, when anything at
// all is at the name, a link or a link to nowhere included (file_exists): no link is followed.
std::FILE* createNewFile(const std::filesystem::path& path,
                         const std::optional<std::filesystem::perms>& permissions,
                         std::error_code& error);

// The file's bytes forced to the disk.
bool syncToDisk(std::FILE* file);

// Puts from in to's place, whatever is there, and forces the change of names to the disk as
// well: without that a power cut can bring back the old file, or none.
void renameDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& error);

// Moves from to the name to only while nothing is there (file_exists otherwise), durably.
void renameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::error_code& error);
