#pragma once

// The line protocol between a start of the program and the copy that runs, over the
// single-instance socket: a request per line, an answer per line, text in UTF-8. A request
// is a command's word ("quit", "gravity on", "palette topaz", "save PATH"); a path is
// absolute, with its backslashes, line feeds and carriage returns written as \\, \n and \r.
// The answer is "ok", or "error " and why, escaped the same way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// One command for the running copy: a command id (app/commands.h) and, for Save and Load,
// the file's absolute path (UTF-8).
struct RemoteCommand {
    uint32_t id = 0;
    std::string file;

    bool operator==(const RemoteCommand&) const = default;
};

// A word the protocol and the command line share: the option is "--" and the word, the
// argument what follows it: a fixed value, FILE for a path, or nothing.
struct CommandWord {
    const char* word;
    const char* argument;
    uint32_t id;
};

inline constexpr const char* FILE_ARGUMENT = "FILE";
// Whether the word's argument is a path.
bool takesFile(const CommandWord& word);

// Every command a user can give the running copy, in the order --help lists them.
std::span<const CommandWord> commandWords();

std::string requestLine(const RemoteCommand& command);
// The request's command; nothing for a line that is none, and why in error.
std::optional<RemoteCommand> parseRequest(std::string_view line, std::string& error);

// The answer to a request: carried out (no failure), or why not.
std::string answerLine(const std::optional<std::string>& failure);
struct Answer {
    bool ok = false;
    std::string failure;
};
// An answer line that is neither "ok" nor "error ..." reads as a failure that says so.
Answer parseAnswer(std::string_view line);

// Text as one line and back; nothing for an escape that is none.
std::string escapeLine(std::string_view text);
std::optional<std::string> unescapeLine(std::string_view line);
