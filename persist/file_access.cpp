#include "persist/file_access.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
void appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values past Unicode have no UTF-8 form.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
#endif

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// Without this a power cut after the replace could leave the new name on empty blocks.
bool syncToDisk(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

}  // namespace

std::filesystem::path toFilePath(const std::wstring& path) {
#ifdef _WIN32
    return std::filesystem::path(path);
#else
    // path(std::wstring) would convert through the C locale, which fails on any non-ASCII
    // character; the native narrow form is taken as it stands.
    std::string utf8;
    utf8.reserve(path.size());
    for (wchar_t c : path) {
        appendUtf8(utf8, static_cast<char32_t>(c));
    }
    return std::filesystem::path(std::move(utf8));
#endif
}

std::optional<std::ifstream> openForReading(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        return std::nullopt;
    }
    return file;
}

std::filesystem::path temporaryFor(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

bool replaceFile(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path temporary = temporaryFor(target);
    std::error_code ec;
    // A leftover of an interrupted save, or a link planted in its place: opening it for
    // writing would write through the link, so it goes first.
    std::filesystem::remove(temporary, ec);
    std::FILE* file = openForWriting(temporary);
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = written && syncToDisk(file);
    written = std::fclose(file) == 0 && written;
    if (written) {
        std::filesystem::rename(temporary, target, ec);
        written = !ec;
    }
    if (!written) {
        std::filesystem::remove(temporary, ec);
    }
    return written;
}
