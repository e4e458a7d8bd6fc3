/*
 * One table, WORDS, serves both directions: requestLine finds a row by its id, parseRequest by its
 * word and argument. Paths and failure texts pass through escapeLine when written and unescapeLine
 * when read, so a line break within them cannot split a message. answerLine and parseAnswer form
 * the matching pair for the reply.
 */
#include "app/instance_protocol.h"

#include "app/commands.h"

#include <iterator>

namespace {

// The user's commands, then the second start's knock, which only the program sends.
constexpr CommandWord WORDS[] = {
    {"quit", nullptr, CMD_EXIT},
    {"gravity", "on", CMD_GRAVITY_ON},
    {"gravity", "off", CMD_GRAVITY_OFF},
    {"debug", "on", CMD_DEBUG_DRAW_ON},
    {"debug", "off", CMD_DEBUG_DRAW_OFF},
    {"palette", "basic-colors", CMD_BASIC_COLORS},
    {"palette", "amethyst", CMD_AMETHYST},
    {"palette", "topaz", CMD_TOPAZ},
    {"palette", "peridot", CMD_PERIDOT},
    {"reset", nullptr, CMD_RESET},
    {"save", FILE_ARGUMENT, CMD_SAVE},
    {"load", FILE_ARGUMENT, CMD_LOAD},
    {"second-start", nullptr, CMD_SECOND_START},
};

constexpr std::string_view OK = "ok";
// The space belongs to the prefix: a bare "error" is not an error answer to parseAnswer.
constexpr std::string_view ERROR = "error ";

}  // namespace

bool takesFile(const CommandWord& word) {
    return word.argument != nullptr && std::string_view(word.argument) == FILE_ARGUMENT;
}

std::span<const CommandWord> commandWords() {
    // Drops the last row, so second-start has to stay last in WORDS; a row added after it would be
    // hidden in its place.
    return {WORDS, std::size(WORDS) - 1};
}

std::string escapeLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
        }
    }
    return line;
}

std::optional<std::string> unescapeLine(std::string_view line) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        // escapeLine never leaves a raw line break, so one found here means the text was not
        // escaped.
        if (line[i] == '\n' || line[i] == '\r') {
            return std::nullopt;
        }
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        // Moves on to the character after the backslash. A line that ends in a lone backslash
        // stops here, before line[i] could read past the end.
        if (++i == line.size()) {
            return std::nullopt;
        }
        switch (line[i]) {
            case '\\':
                text += '\\';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return text;
}

std::string requestLine(const RemoteCommand& command) {
    for (const CommandWord& word : WORDS) {
        if (word.id != command.id) {
            continue;
        }
        std::string line = word.word;
        if (word.argument != nullptr) {
            line += ' ';
            line += takesFile(word) ? escapeLine(command.file) : word.argument;
        }
        return line;
    }
    // An id without a row in WORDS gives an empty line.
    return {};
}

std::optional<RemoteCommand> parseRequest(std::string_view line, std::string& error) {
    const size_t space = line.find(' ');
    // Without a space, the count is npos and the name is the whole line.
    const std::string_view name = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    bool known = false;
    for (const CommandWord& word : WORDS) {
        if (name != word.word) {
            continue;
        }
        // A word can have several rows, so a mismatch only moves on: "gravity off" fails on the
        // "on" row and matches the next. The flag then separates a wrong argument from an unknown
        // word.
        known = true;
        if (takesFile(word)) {
            const std::optional<std::string> file = unescapeLine(rest);
            if (!file || file->empty() || file->front() != '/') {
                error = "the path is not an absolute path, escaped";
                return std::nullopt;
            }
            return RemoteCommand{word.id, *file};
        }
        // Tests for the space itself, not for an empty rest, so "quit " with a trailing space is
        // refused.
        if (word.argument == nullptr ? space == std::string_view::npos : rest == word.argument) {
            return RemoteCommand{word.id, {}};
        }
    }
    error =
        known ? "a wrong argument: " + escapeLine(line) : "no such command: " + escapeLine(name);
    return std::nullopt;
}

std::string answerLine(const std::optional<std::string>& failure) {
    return failure ? std::string(ERROR) + escapeLine(*failure) : std::string(OK);
}

Answer parseAnswer(std::string_view line) {
    if (line == OK) {
        return {true, {}};
    }
    // substr cuts the count to what is there, so a line shorter than the prefix compares unequal
    // and does not throw.
    if (line.substr(0, ERROR.size()) == ERROR) {
        if (const std::optional<std::string> failure = unescapeLine(line.substr(ERROR.size()))) {
            return {false, *failure};
        }
    }
    return {false, "the running copy gave an answer that is none: " + escapeLine(line)};
}
