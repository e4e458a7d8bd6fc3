#include "persist/save_location.h"

#include "persist/file_access.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using Trouble = UnreadSaveFile::Trouble;

// Enough for any run of damages; past it, nothing more is kept rather than an old copy lost.
constexpr int MAX_KEPT_COPIES = 99;

// The standard save file first; the working-directory names are the same file when the
// save folder is the working directory.
std::vector<std::wstring> candidatesFor(const std::wstring& standard) {
    std::vector<std::wstring> candidates{standard};
    for (const wchar_t* name : {L"gamestate.klot", L"gamestate.db"}) {
        const std::wstring candidate = absolutePath(name);
        if (candidate != standard) {
            candidates.push_back(candidate);
        }
    }
    return candidates;
}

// Something other than a folder is there: a file that holds bytes to keep.
bool holdsAFile(const std::wstring& path) {
    std::error_code error;
    const fs::file_status status = fs::status(toFilePath(path), error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

// What keeps the candidate from being taken whole, if it is a file the program may save over
// (the standard save file) or one that reads as a scene file.
std::optional<Trouble> troubleWith(const std::optional<SceneData>& scene, bool isStandard,
                                   const std::wstring& path) {
    if (!scene) {
        return isStandard && holdsAFile(path) ? std::optional(Trouble::CannotOpen) : std::nullopt;
    }
    if (scene->tooManyKlots) {
        return Trouble::TooManyKlots;
    }
    if (scene->complete) {
        return std::nullopt;
    }
    if (scene->recognised) {
        return Trouble::ReadInPart;
    }
    return isStandard ? std::optional(Trouble::NoScene) : std::nullopt;
}

fs::path keptName(const fs::path& file, int number) {
    fs::path kept = file;
    kept += number == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(number);
    return kept;
}

std::optional<std::wstring> keepAside(const std::wstring& path, bool move, std::error_code& error) {
    const fs::path file = toFilePath(path);
    for (int number = 1; number <= MAX_KEPT_COPIES; ++number) {
        const fs::path kept = keptName(file, number);
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(kept, ignored))) {
            continue;
        }
        if (move) {
            fs::rename(file, kept, error);
        } else if (!fs::copy_file(file, kept, fs::copy_options::none, error)) {
            // A copy cut short by a full disk is no copy.
            fs::remove(kept, ignored);
        }
        return error ? std::nullopt : std::optional(fromFilePath(kept));
    }
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

}  // namespace

std::wstring absolutePath(const std::wstring& path) {
    std::error_code error;
    const fs::path full = fs::absolute(toFilePath(path), error).lexically_normal();
    return error ? path : fromFilePath(full);
}

std::wstring saveFolderFor(const std::optional<std::wstring>& knownFolder) {
    const std::wstring separator(1, PATH_SEPARATOR);
    if (knownFolder) {
        return *knownFolder + separator + L"Klotterin" + separator;
    }
    return L"." + separator;
}

std::wstring standardSavePathIn(const std::wstring& saveFolder) {
    return saveFolder + L"gamestate.klot";
}

RestoredScene restoreScene(const std::wstring& standardPath) {
    RestoredScene restored;
    const std::wstring standard = absolutePath(standardPath);
    restored.savePath = standard;
    for (const std::wstring& candidate : candidatesFor(standard)) {
        std::error_code openError;
        std::optional<SceneData> scene = readSaveFileAt(candidate, openError);
        if (const auto trouble = troubleWith(scene, candidate == standard, candidate)) {
            restored.unread.push_back(UnreadSaveFile{candidate, *trouble, openError, {}, {}});
        }
        if (scene && scene->recognised) {
            restored.savePath = candidate;
            restored.scene = std::move(scene);
            break;
        }
    }
    for (UnreadSaveFile& file : restored.unread) {
        if (file.path == restored.savePath) {
            file.keptAs = keepAside(file.path, file.trouble == Trouble::CannotOpen, file.keepError);
        }
    }
    return restored;
}
