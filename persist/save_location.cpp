#include "persist/save_location.h"

#include "persist/file_access.h"
#include "persist/file_calls.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using Trouble = UnreadSaveFile::Trouble;

// The standard save file first; the working-directory names are the same file when the
// save folder is the working directory.
std::vector<std::wstring> candidatesFor(const std::wstring& standard, bool workingDirectory) {
    std::vector<std::wstring> candidates{standard};
    if (!workingDirectory) {
        return candidates;
    }
    for (const wchar_t* name : {L"gamestate.klot", L"gamestate.db"}) {
        const std::wstring candidate = absolutePath(name);
        if (candidate != standard) {
            candidates.push_back(candidate);
        }
    }
    return candidates;
}

// A file that holds bytes to keep is there; a folder, a named pipe or a device holds none,
// and the exit refuses to save over it.
bool holdsAFile(const std::wstring& path) {
    std::error_code error;
    return fs::is_regular_file(toFilePath(path), error) && !error;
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

// The first of NAME.SUFFIX, NAME.SUFFIX-2 … that nothing holds, so that nothing there is
// ever overwritten.
std::optional<fs::path> freeNameBeside(const fs::path& file, const std::string& suffix) {
    for (int number = 1; number <= MAX_NAMES_BESIDE; ++number) {
        const fs::path name = nameBeside(file, suffix, number);
        std::error_code ignored;
        if (!fs::exists(fs::symlink_status(name, ignored))) {
            return name;
        }
    }
    return std::nullopt;
}

// A file larger than what is read is moved, not copied: a copy would take as long and as
// much room as all of it, a sparse file's holes included.
bool movesAside(const fs::path& file, Trouble trouble) {
    std::error_code unknown;
    const uintmax_t size = fs::file_size(file, unknown);
    return trouble == Trouble::CannotOpen || (!unknown && size > MAX_SAVE_FILE_BYTES);
}

std::optional<std::wstring> keepAside(const std::wstring& path, Trouble trouble,
                                      std::error_code& error) {
    const fs::path file = toFilePath(path);
    const bool move = movesAside(file, trouble);
    const std::optional<fs::path> kept = takeNameBeside(
        file, ".damaged",
        [&](const fs::path& name, std::error_code& taken) {
            if (move) {
                renameToFreeName(file, name, taken);
            } else {
                copyWhole(file, name, taken);
            }
        },
        error);
    return kept ? std::optional(fromFilePath(*kept)) : std::nullopt;
}

// A file whose bytes could not be kept is not saved over in this run: the exit saves beside
// it, or nowhere when every name there is taken.
std::wstring saveInsteadOf(const std::wstring& path) {
    const std::optional<fs::path> instead = freeNameBeside(toFilePath(path), ".new");
    return instead ? fromFilePath(*instead) : std::wstring();
}

}  // namespace

std::wstring absolutePath(const std::wstring& path) {
    std::error_code error;
    const fs::path full = fs::absolute(toFilePath(path), error).lexically_normal();
    return error ? path : fromFilePath(full);
}

SavePlace savePlaceFor(const std::optional<std::wstring>& knownFolder,
                       const WorkingDirectory& workingDirectory) {
    const std::wstring separator(1, PATH_SEPARATOR);
    const auto productFolderIn = [&](const std::wstring& folder) {
        return folder + separator + L"Klotterin" + separator;
    };
    if (knownFolder) {
        return {productFolderIn(*knownFolder), true};
    }
    const bool fit = !workingDirectory.isSystemFolder && workingDirectory.writable;
    if (!fit && workingDirectory.localAppData && !workingDirectory.localAppData->empty()) {
        return {productFolderIn(*workingDirectory.localAppData), false};
    }
    return {L"." + separator, true};
}

std::wstring standardSavePathIn(const std::wstring& saveFolder) {
    return saveFolder + L"gamestate.klot";
}

RestoredScene restoreScene(const std::wstring& standardPath, bool workingDirectoryCandidates) {
    RestoredScene restored;
    const std::wstring standard = absolutePath(standardPath);
    restored.savePath = standard;
    for (const std::wstring& candidate : candidatesFor(standard, workingDirectoryCandidates)) {
        std::error_code openError;
        std::optional<SceneData> scene = readSaveFileAt(candidate, openError);
        if (const auto trouble = troubleWith(scene, candidate == standard, candidate)) {
            restored.unread.push_back(UnreadSaveFile{candidate, *trouble, openError, {}, {}, {}});
        }
        if (scene && scene->recognised) {
            restored.savePath = candidate;
            restored.scene = std::move(scene);
            break;
        }
    }
    for (UnreadSaveFile& file : restored.unread) {
        if (file.path == restored.savePath) {
            file.keptAs = keepAside(file.path, file.trouble, file.keepError);
            if (!file.keptAs) {
                restored.savePath = saveInsteadOf(file.path);
                file.savedInstead = restored.savePath;
            }
        }
    }
    return restored;
}

ExitSave saveAtExitTo(const std::wstring& path, const SceneData& scene) {
    ExitSave save;
    if (writeSaveFile(path, scene, save.error) || !isReadOnlyRefusal(save.error)) {
        return save;
    }
    save.error.clear();
    save.besideReadOnly = saveInsteadOf(path);
    if (!save.besideReadOnly->empty()) {
        writeSaveFile(*save.besideReadOnly, scene, save.error);
    }
    return save;
}
