#include "app/autostart.h"

#include "persist/utf8.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Inside a quoted Exec argument these four take a backslash; the string value then doubles
// every backslash.
std::string quotedExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += "\\\\";
            if (c == '\\') {
                quoted += "\\\\";
                continue;
            }
        }
        quoted += c;
    }
    return quoted + "\"";
}

// A string value as GLib's key file writes it: a leading space, line ends, tabs and
// backslashes escaped, so the value reads back as it was.
std::string keyFileValue(std::string_view value) {
    std::string escaped;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        escaped += c == ' ' && i == 0 ? "\\s"
                   : c == '\n'        ? "\\n"
                   : c == '\t'        ? "\\t"
                   : c == '\r'        ? "\\r"
                   : c == '\\'        ? "\\\\"
                                      : std::string(1, c);
    }
    return escaped;
}

bool isUtf8(std::string_view text) {
    return toUtf8(fromUtf8(text)) == text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::string_view leftTrimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trimmed(std::string_view text) {
    text = leftTrimmed(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Where the double-quoted text that begins at from ends: the first quote no backslash keeps.
size_t closingQuote(std::string_view line, size_t from) {
    for (size_t i = from; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string doubleQuoted(std::string_view inner) {
    std::string plain;
    for (size_t i = 0; i < inner.size(); ++i) {
        const char next = i + 1 < inner.size() ? inner[i + 1] : '\0';
        if (inner[i] == '\\' && std::string_view("\"\\$`\n").find(next) != std::string_view::npos) {
            if (next != '\n') {
                plain += next;
            }
            ++i;
        } else {
            plain += inner[i];
        }
    }
    return plain;
}

// A string value as GLib's key file reads it: its five escapes undone, and any other
// backslash kept with what follows it.
std::string keyFileString(std::string_view value) {
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        const char* escaped = value[i] != '\\' ? nullptr
                              : next == 's'    ? " "
                              : next == 'n'    ? "\n"
                              : next == 't'    ? "\t"
                              : next == 'r'    ? "\r"
                              : next == '\\'   ? "\\"
                                               : nullptr;
        if (escaped != nullptr) {
            plain += escaped;
            ++i;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

// The command line's first word as GLib's shell parser reads it: blanks part words, a # where
// a word would begin comments out the rest of the line, single quotes keep everything, double
// quotes keep all but a backslash before " \ $ ` or a line end, and elsewhere a backslash keeps the
// next character. Nothing when the line does not parse: an open quote, or no word at all.
std::optional<std::string> firstShellWord(std::string_view line) {
    std::optional<std::string> first;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (!inWord && c == '#') {
            i = std::min(line.find('\n', i), line.size());
            continue;
        }
        if (isBlank(c)) {
            if (inWord && !first) {
                first = word;
            }
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'' || c == '"') {
            const size_t close = c == '\'' ? line.find('\'', i + 1) : closingQuote(line, i + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            word += c == '\'' ? std::string(line.substr(i + 1, close - i - 1))
                              : doubleQuoted(line.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '\\' && i + 1 < line.size()) {
            if (line[++i] != '\n') {
                word += line[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord && !first) {
        first = word;
    }
    return first;
}

// The lines of the [Desktop Entry] group as key and value, as GLib's key file reads them:
// nothing for a text with a line that is no group, key, comment or blank.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> desktopEntryKeys(
    std::string_view text) {
    std::vector<std::pair<std::string_view, std::string_view>> keys;
    bool inGroup = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = leftTrimmed(line);
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        if (line.starts_with('[')) {
            inGroup = trimmed(line) == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        if (inGroup) {
            keys.emplace_back(trimmed(line.substr(0, equals)),
                              leftTrimmed(line.substr(equals + 1)));
        }
    }
    return keys;
}

}  // namespace

std::wstring runValueFor(std::wstring_view program) {
    return L"\"" + std::wstring(program) + L"\"";
}

bool startupApprovalAllows(const std::optional<std::vector<uint8_t>>& mark) {
    return !mark || mark->empty() || ((*mark)[0] & 1u) == 0;
}

bool commandStartsProgram(std::wstring_view command, std::wstring_view program) {
    while (!command.empty() && command.front() == L' ') {
        command.remove_prefix(1);
    }
    std::wstring_view rest;
    if (!command.empty() && command.front() == L'"') {
        const size_t close = command.find(L'"', 1);
        if (close == std::wstring_view::npos) {
            return false;
        }
        rest = command.substr(close + 1);
        command = command.substr(1, close - 1);
    } else if (command.size() > program.size()) {
        rest = command.substr(program.size());
        command = command.substr(0, program.size());
    }
    return !program.empty() && sameIgnoringCase(command, program) &&
           (rest.empty() || rest.front() == L' ');
}

std::optional<std::wstring> whyDesktopCannotStart(std::string_view program) {
    const wchar_t* why = nullptr;
    if (!isUtf8(program)) {
        why = L"is not valid UTF-8, as every desktop entry must be.";
    } else if (std::any_of(program.begin(), program.end(),
                           [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
        why =
            L"holds a line break or another control character, which no desktop entry can "
            L"carry.";
    } else if (program.find('%') != std::string_view::npos) {
        why =
            L"holds a percent sign, which the desktop reads as a field code: it would not "
            L"start the program.";
    }
    if (why == nullptr) {
        return std::nullopt;
    }
    return L"Klotterin cannot start with the desktop from\n" + fromUtf8(program) + L"\nThat path " +
           why;
}

std::optional<std::string> desktopEntryFor(std::string_view program, std::string_view icon) {
    if (whyDesktopCannotStart(program)) {
        return std::nullopt;
    }
    return "[Desktop Entry]\nType=Application\nName=Klotterin\n"
           "Comment=Toy bricks on your desktop\nExec=" +
           quotedExecArgument(program) + "\nIcon=" + keyFileValue(icon) +
           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

bool desktopEntryStartsProgram(std::string_view entry, std::string_view program) {
    const auto keys = desktopEntryKeys(entry);
    if (!keys) {
        return false;
    }
    // The last of a key counts.
    std::string_view type;
    std::optional<std::string_view> exec;
    std::string_view hidden;
    for (const auto& [key, value] : *keys) {
        if (key == "Type") {
            type = value;
        } else if (key == "Exec") {
            exec = value;
        } else if (key == "Hidden") {
            hidden = trimmed(value);
        }
    }
    if (type != "Application" || !exec || !isUtf8(*exec) || hidden == "true" || hidden == "1") {
        return false;
    }
    // GLib checks that the first word names a program before it expands the field codes,
    // and starts what they expand to: a word with a percent sign is never both the program.
    const std::optional<std::string> first = firstShellWord(keyFileString(*exec));
    return first && !program.empty() && *first == program && first->find('%') == std::string::npos;
}
