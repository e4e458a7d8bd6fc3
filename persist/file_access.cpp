#include "persist/file_access.h"

#include "persist/utf8.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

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
    return std::filesystem::path(toUtf8(path));
#endif
}

std::wstring fromFilePath(const std::filesystem::path& path) {
#ifdef _WIN32
    return path.wstring();
#else
    return fromUtf8(path.native());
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
