#include "app/autostart.h"

#include <cwctype>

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
