#include "persist/file_access.h"

#include "persist/utf8.h"

#include <cerrno>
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

// What the C library last reported, or an I/O error when it reported nothing.
std::error_code lastError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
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

std::optional<std::ifstream> openForReading(const std::filesystem::path& path,
                                            std::error_code& error) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        error = lastError();
        return std::nullopt;
    }
    error.clear();
    return file;
}

std::filesystem::path temporaryFor(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

bool replaceFile(const std::filesystem::path& target, std::string_view bytes,
                 std::error_code& error) {
    error.clear();
    std::error_code ignored;
    // Windows would only say that access is denied.
    if (std::filesystem::is_directory(target, ignored)) {
        error = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    const std::filesystem::path temporary = temporaryFor(target);
    // A leftover of an interrupted save, or a link planted in its place: opening it for
    // writing would write through the link, so it goes first.
    std::filesystem::remove(temporary, ignored);
    errno = 0;
    std::FILE* file = openForWriting(temporary);
    if (file == nullptr) {
        error = lastError();
        return false;
    }
    // The first step that fails names the reason.
    const auto step = [&](bool done) {
        if (!done && !error) {
            error = lastError();
        }
    };
    step(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    step(std::fflush(file) == 0);
    if (!error) {
        step(syncToDisk(file));
    }
    step(std::fclose(file) == 0);
    if (!error) {
        std::filesystem::rename(temporary, target, error);
    }
    if (error) {
        std::filesystem::remove(temporary, ignored);
    }
    return !error;
}
