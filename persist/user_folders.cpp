#include "persist/user_folders.h"

#include "persist/utf8.h"

bool isAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::optional<std::string> xdgBaseValue(const char* value) {
    if (value == nullptr || !isAbsolutePath(value)) {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> xdgBaseFolder(const char* value, const char* home,
                                         std::string_view belowHome) {
    if (std::optional<std::string> folder = xdgBaseValue(value)) {
        return folder;
    }
    if (home == nullptr || *home == '\0') {
        return std::nullopt;
    }
    return std::string(home) + std::string(belowHome);
}

std::optional<std::wstring> xdgDataHome(const char* value, const char* home) {
    const std::optional<std::string> folder = xdgBaseFolder(value, home, "/.local/share");
    return folder ? std::optional(fromUtf8(*folder)) : std::nullopt;
}
