#include "app/autostart.h"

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
// every backslash, and a literal percent sign is written twice.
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
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
    }
    return quoted + "\"";
}

// A string value with its backslashes escaped.
std::string escapedValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return escaped;
}

// A string value's escapes undone.
std::string unescapedValue(std::string_view value) {
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        const char next = value[++i];
        plain += next == 's'   ? ' '
                 : next == 'n' ? '\n'
                 : next == 't' ? '\t'
                 : next == 'r' ? '\r'
                               : next;
    }
    return plain;
}

// The Exec value's first argument, its quoting and field-code escapes undone.
std::string firstExecArgument(std::string_view exec) {
    size_t i = exec.find_first_not_of(" \t");
    std::string argument;
    if (i == std::string_view::npos) {
        return argument;
    }
    const bool quoted = exec[i] == '"';
    for (i += quoted ? 1 : 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted ? c == '"' : (c == ' ' || c == '\t')) {
            break;
        }
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            argument += exec[++i];
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            argument += exec[++i];
        } else {
            argument += c;
        }
    }
    return argument;
}

// The lines of the [Desktop Entry] group as key and value; later groups do not count.
std::vector<std::pair<std::string_view, std::string_view>> desktopEntryKeys(std::string_view text) {
    std::vector<std::pair<std::string_view, std::string_view>> keys;
    bool inGroup = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.starts_with('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || line.starts_with('#') || equals == std::string_view::npos) {
            continue;
        }
        std::string_view key = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        while (!key.empty() && key.back() == ' ') {
            key.remove_suffix(1);
        }
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        keys.emplace_back(key, value);
    }
    return keys;
}

}  // namespace

std::wstring runValueFor(std::wstring_view program) {
    return L"\"" + std::wstring(program) + L"\"";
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

std::optional<std::string> desktopEntryFor(std::string_view program, std::string_view icon) {
    for (const std::string_view value : {program, icon}) {
        for (unsigned char c : value) {
            if (c < 0x20 || c == 0x7f) {
                return std::nullopt;
            }
        }
    }
    return "[Desktop Entry]\nType=Application\nName=Klotterin\n"
           "Comment=Toy bricks on your desktop\nExec=" +
           quotedExecArgument(program) + "\nIcon=" + escapedValue(icon) +
           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

bool desktopEntryStartsProgram(std::string_view entry, std::string_view program) {
    bool starts = false;
    for (const auto& [key, value] : desktopEntryKeys(entry)) {
        if (key == "Hidden" && value == "true") {
            return false;
        }
        if (key == "Exec") {
            starts = !program.empty() && firstExecArgument(unescapedValue(value)) == program;
        }
    }
    return starts;
}
