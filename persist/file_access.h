#pragma once

// File access for the save file and its location, the same on Windows and Linux: wide
// paths in, whole files out, and a replace that never leaves a half-written target.

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The separator between folder and file names in wide paths.
#ifdef _WIN32
constexpr wchar_t PATH_SEPARATOR = L'\\';
#else
constexpr wchar_t PATH_SEPARATOR = L'/';
#endif

// The wide path as a file-system path: UTF-16 as it stands on Windows, UTF-8 elsewhere; and
// back.
std::filesystem::path toFilePath(const std::wstring& path);
std::wstring fromFilePath(const std::filesystem::path& path);

// Why what is at path is no file to read or replace: a folder, a named pipe, a device or a
// socket. Clear for a regular file, and where nothing is or nothing can be learnt.
std::error_code notARegularFile(const std::filesystem::path& path);

// The file opened for reading in binary mode; nothing when it cannot be opened or is not a
// regular file (a named pipe would block the open until a writer came), and why in error.
std::optional<std::ifstream> openForReading(const std::filesystem::path& path,
                                            std::error_code& error);

// Writes bytes to a new temporary file beside target (the first free name of NAME.tmp,
// NAME.tmp-2 …), forces them to disk and only then puts that file in target's place, with
// target's permissions, and forces the rename to disk too. False when any step fails, and
// why in error; target is then left as it was and the temporary is gone. A target made
// read-only is refused (isReadOnlyRefusal).
bool replaceFile(const std::filesystem::path& target, std::string_view bytes,
                 std::error_code& error);
bool isReadOnlyRefusal(const std::error_code& error);

// Copies the regular file from to the new file to, with from's permissions, forced to disk
// and read back: true only when to then holds every byte of from. Otherwise to is gone (when
// something else was at the name: left as it is, and file_exists), and why in error.
bool copyWhole(const std::filesystem::path& from, const std::filesystem::path& to,
               std::error_code& error);

// The first temporary that replaceFile tries before the replace.
std::filesystem::path temporaryFor(const std::filesystem::path& target);

// Enough names beside a file for any run of saves and damages.
constexpr int MAX_NAMES_BESIDE = 99;

// NAME followed by suffix, or by suffix, "-" and number from the second on.
std::filesystem::path nameBeside(const std::filesystem::path& file, const std::string& suffix,
                                 int number);

// Makes something new at a name, or says why not: file_exists when the name is taken.
using TakeName = std::function<void(const std::filesystem::path& name, std::error_code& error)>;
// The first of NAME+SUFFIX, NAME+SUFFIX-2 … NAME+SUFFIX-99 that take makes something at, so
// that a name taken between a look and the creation is passed over as well: a taken name
// passes to the next, any other failure ends the search. Nothing, and why in error, when no
// name was taken.
std::optional<std::filesystem::path> takeNameBeside(const std::filesystem::path& file,
                                                    const std::string& suffix, const TakeName& take,
                                                    std::error_code& error);
