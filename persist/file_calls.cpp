#include "persist/file_calls.h"

#include <cerrno>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The C library's words for what it has words for, so that a box reads the same on both
// systems.
std::error_code windowsError(DWORD code) {
    switch (code) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return std::make_error_code(std::errc::file_exists);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::make_error_code(std::errc::no_space_on_device);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return std::make_error_code(std::errc::permission_denied);
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::make_error_code(std::errc::no_such_file_or_directory);
        default:
            return {static_cast<int>(code), std::system_category()};
    }
}

std::error_code lastWindowsError() {
    return windowsError(GetLastError());
}
#else
std::error_code lastErrno() {
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

// The folder's list of names forced to the disk, where a rename in it is recorded.
void syncFolderOf(const fs::path& file, std::error_code& error) {
    const fs::path parent = file.parent_path();
    const int folder =
        open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error = lastErrno();
        return;
    }
    // Some file systems sync no folders and say so; they have nothing more to force.
    if (fsync(folder) != 0 && errno != EINVAL) {
        error = lastErrno();
    }
    close(folder);
}
#endif

}  // namespace

#ifdef _WIN32

std::FILE* createNewFile(const fs::path& path, const std::optional<fs::perms>&,
                         std::error_code& error) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = lastWindowsError();
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        error = std::make_error_code(std::errc::too_many_files_open);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        error = std::make_error_code(std::errc::too_many_files_open);
    }
    return file;
}

bool syncToDisk(std::FILE* file) {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
}

void renameDurably(const fs::path& from, const fs::path& to, std::error_code& error) {
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = lastWindowsError();
    }
}

void renameToFreeName(const fs::path& from, const fs::path& to, std::error_code& error) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = lastWindowsError();
    }
}

#else

std::FILE* createNewFile(const fs::path& path, const std::optional<fs::perms>& permissions,
                         std::error_code& error) {
    errno = 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = lastErrno();
        return nullptr;
    }
    // Exactly these, whatever the umask takes away from a new file.
    if (permissions && fchmod(fd, static_cast<mode_t>(*permissions & fs::perms::all)) != 0) {
        error = lastErrno();
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error = lastErrno();
        close(fd);
        unlink(path.c_str());
    }
    return file;
}

bool syncToDisk(std::FILE* file) {
    return fsync(fileno(file)) == 0;
}

void renameDurably(const fs::path& from, const fs::path& to, std::error_code& error) {
    errno = 0;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = lastErrno();
        return;
    }
    syncFolderOf(to, error);
}

void renameToFreeName(const fs::path& from, const fs::path& to, std::error_code& error) {
    errno = 0;
    int moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // A file system that cannot refuse to replace: a second name, which nothing replaces,
    // then the first one gone.
    if (moved != 0 && errno == EINVAL) {
        moved = link(from.c_str(), to.c_str());
        if (moved == 0 && unlink(from.c_str()) != 0) {
            error = lastErrno();
            unlink(to.c_str());
            return;
        }
    }
    if (moved != 0) {
        error = lastErrno();
        return;
    }
    syncFolderOf(to, error);
}

#endif
