#include "persist/file_access.h"

#include "persist/file_calls.h"
#include "persist/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Reasons the C library has no number for.
enum class FileFault { NamedPipe = 1, Device, Socket, CopyDiffers, ReadOnly };

class FileFaultCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "klotterin file"; }
    std::string message(int fault) const override {
        switch (static_cast<FileFault>(fault)) {
            case FileFault::NamedPipe:
                return "Is a named pipe, not a file";
            case FileFault::Device:
                return "Is a device, not a file";
            case FileFault::Socket:
                return "Is a socket, not a file";
            case FileFault::CopyDiffers:
                return "The copy does not read back as the file";
            case FileFault::ReadOnly:
                return "Is read-only";
        }
        return "Unknown fault";
    }
};

std::error_code makeError(FileFault fault) {
    static const FileFaultCategory category;
    return {static_cast<int>(fault), category};
}

// What the C library last reported, or an I/O error when it reported nothing.
std::error_code lastError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// Bytes free for this user on the file system of path's folder; nothing when unknown.
std::optional<uintmax_t> roomBeside(const fs::path& path) {
    constexpr uintmax_t UNKNOWN = static_cast<uintmax_t>(-1);
    // The folder with a separator after it: without one Wine answers for the file system
    // above a mount point.
    std::error_code error;
    const fs::space_info space = fs::space(fs::absolute(path, error).parent_path() / "", error);
    if (error || space.capacity == UNKNOWN) {
        return std::nullopt;
    }
    // libstdc++ for Windows leaves a zero it is told as unknown.
    return space.available == UNKNOWN ? 0 : space.available;
}

// The Windows runtime reports a write that the disk took only in part as "Invalid argument",
// or reports nothing: with less room left on the disk than the bytes given, the disk is full.
std::error_code reasonForFailedWrite(const fs::path& path, uintmax_t bytesGiven) {
    const std::error_code reported = lastError();
    if (reported != std::errc::invalid_argument && reported != std::errc::io_error) {
        return reported;
    }
    const std::optional<uintmax_t> room = roomBeside(path);
    return room && *room < bytesGiven ? std::make_error_code(std::errc::no_space_on_device)
                                      : reported;
}

// A new file written in chunks and forced to disk; the first step that fails names the
// reason, and the later ones are not tried. Forced, so that a power cut after the replace
// cannot leave the new name on empty blocks.
class DiskWriter {
public:
    DiskWriter(const fs::path& path, const std::optional<fs::perms>& permissions) : path_(path) {
        file_ = createNewFile(path, permissions, error_);
    }
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;
    ~DiskWriter() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }

    bool failed() const { return static_cast<bool>(error_); }

    void write(std::string_view bytes) {
        if (!failed()) {
            bytesGiven_ += bytes.size();
            errno = 0;
            step(std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size());
        }
    }

    // Flushes, forces to disk and closes.
    std::error_code finish() {
        if (file_ == nullptr) {
            return error_;
        }
        errno = 0;
        step(std::fflush(file_) == 0);
        if (!failed()) {
            step(syncToDisk(file_));
        }
        errno = 0;
        step(std::fclose(file_) == 0);
        file_ = nullptr;
        return error_;
    }

private:
    void step(bool done) {
        if (!done && !error_) {
            error_ = reasonForFailedWrite(path_, bytesGiven_);
        }
    }

    fs::path path_;
    uintmax_t bytesGiven_ = 0;
    std::FILE* file_ = nullptr;
    std::error_code error_;
};

constexpr size_t COPY_CHUNK = size_t{1} << 16;

// The permissions of the file to be replaced, which the new one takes; none where nothing is
// there. False, and why in error, for a file made read-only (no write permission for anyone,
// or the read-only attribute on Windows): someone chose to keep it as it is.
bool permissionsToKeep(const fs::path& target, std::optional<fs::perms>& permissions,
                       std::error_code& error) {
    std::error_code unknown;
    const fs::file_status status = fs::status(target, unknown);
    if (unknown || !fs::exists(status)) {
        return true;
    }
    constexpr fs::perms WRITE =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & WRITE) == fs::perms::none) {
        error = makeError(FileFault::ReadOnly);
        return false;
    }
    permissions = status.permissions();
    return true;
}

// Both files read from the start, chunk by chunk: the same size and the same bytes.
bool sameBytes(const fs::path& a, const fs::path& b, std::error_code& error) {
    const uintmax_t size = fs::file_size(a, error);
    if (error || fs::file_size(b, error) != size || error) {
        return false;
    }
    std::optional<std::ifstream> first = openForReading(a, error);
    std::optional<std::ifstream> second = first ? openForReading(b, error) : std::nullopt;
    if (!second) {
        return false;
    }
    std::vector<char> x(COPY_CHUNK);
    std::vector<char> y(COPY_CHUNK);
    for (;;) {
        first->read(x.data(), static_cast<std::streamsize>(x.size()));
        second->read(y.data(), static_cast<std::streamsize>(y.size()));
        const std::streamsize got = first->gcount();
        if (got != second->gcount() || !std::equal(x.begin(), x.begin() + got, y.begin())) {
            return false;
        }
        if (got == 0) {
            return !first->bad() && !second->bad();
        }
    }
}

#ifdef _WIN32
// Wine reports a named pipe or a device as missing to a status query, but opens it without
// blocking and tells its kind to the runtime's fstat.
std::error_code faultOfOpened(const fs::path& path) {
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        return {};
    }
    struct _stat64 status {};
    const bool known = _fstat64(fd, &status) == 0;
    _close(fd);
    if (known && (status.st_mode & _S_IFMT) == _S_IFIFO) {
        return makeError(FileFault::NamedPipe);
    }
    if (known && (status.st_mode & _S_IFMT) == _S_IFCHR) {
        return makeError(FileFault::Device);
    }
    return {};
}
#endif

}  // namespace

std::error_code notARegularFile(const fs::path& path) {
    std::error_code ignored;
    switch (fs::status(path, ignored).type()) {
        case fs::file_type::regular:
            return {};
        case fs::file_type::directory:
            return std::make_error_code(std::errc::is_a_directory);
        case fs::file_type::fifo:
            return makeError(FileFault::NamedPipe);
        case fs::file_type::block:
        case fs::file_type::character:
            return makeError(FileFault::Device);
        case fs::file_type::socket:
            return makeError(FileFault::Socket);
        default:
#ifdef _WIN32
            return faultOfOpened(path);
#else
            return {};
#endif
    }
}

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
    error = notARegularFile(path);
    if (error) {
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
    return nameBeside(target, ".tmp", 1);
}

std::filesystem::path nameBeside(const std::filesystem::path& file, const std::string& suffix,
                                 int number) {
    std::filesystem::path name = file;
    name += number == 1 ? suffix : suffix + "-" + std::to_string(number);
    return name;
}

std::optional<std::filesystem::path> takeNameBeside(const std::filesystem::path& file,
                                                    const std::string& suffix, const TakeName& take,
                                                    std::error_code& error) {
    for (int number = 1; number <= MAX_NAMES_BESIDE; ++number) {
        const fs::path name = nameBeside(file, suffix, number);
        error.clear();
        take(name, error);
        if (!error) {
            return name;
        }
        if (error != std::errc::file_exists) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool replaceFile(const std::filesystem::path& target, std::string_view bytes,
                 std::error_code& error) {
    // Windows would only say that access is denied for a folder; and the rename would put the
    // file in the place of a named pipe or a device.
    error = notARegularFile(target);
    std::optional<fs::perms> permissions;
    if (error || !permissionsToKeep(target, permissions, error)) {
        return false;
    }
    std::error_code ignored;
    // A leftover of an interrupted save goes first, so that names do not pile up; whatever
    // cannot be removed, a link of another user's in a shared folder, is passed over.
    fs::remove(temporaryFor(target), ignored);
    std::optional<DiskWriter> out;
    const std::optional<fs::path> temporary = takeNameBeside(
        target, ".tmp",
        [&](const fs::path& name, std::error_code& taken) {
            out.emplace(name, permissions);
            if (out->failed()) {
                taken = out->finish();
                out.reset();
            }
        },
        error);
    if (!temporary) {
        return false;
    }
    out->write(bytes);
    error = out->finish();
    if (!error) {
        renameDurably(*temporary, target, error);
    }
    // Only a file it made itself is removed.
    if (error) {
        fs::remove(*temporary, ignored);
    }
    return !error;
}

bool copyWhole(const fs::path& from, const fs::path& to, std::error_code& error) {
    std::optional<std::ifstream> source = openForReading(from, error);
    if (!source) {
        return false;
    }
    std::error_code unknown;
    const fs::perms permissions = fs::status(from, unknown).permissions();
    {
        DiskWriter out(to, unknown ? std::nullopt : std::optional(permissions));
        if (out.failed()) {
            error = out.finish();
            return false;
        }
        std::vector<char> chunk(COPY_CHUNK);
        while (!out.failed() &&
               source->read(chunk.data(), static_cast<std::streamsize>(chunk.size())).gcount() >
                   0) {
            out.write({chunk.data(), static_cast<size_t>(source->gcount())});
        }
        error = out.finish();
    }
    if (!error && source->bad()) {
        error = std::make_error_code(std::errc::io_error);
    }
    // A full disk can cut the copy short while every call reports success.
    if (!error && !sameBytes(from, to, error) && !error) {
        error = makeError(FileFault::CopyDiffers);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(to, ignored);
    }
    return !error;
}

bool isReadOnlyRefusal(const std::error_code& error) {
    return error == makeError(FileFault::ReadOnly);
}
