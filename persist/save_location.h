#pragma once

#include "persist/save_file.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

// The path made absolute against the working directory of now; as it stands if that fails.
std::wstring absolutePath(const std::wstring& path);

// The working directory as a place for the scene, and the per-user folder for programs' local
// data (%LOCALAPPDATA%): asked for where the known folder cannot be had. A program the Run value
// starts begins in the system folder.
struct WorkingDirectory {
    bool isSystemFolder = false;
    bool writable = true;
    std::optional<std::wstring> localAppData;
};

// Where the scene is looked for and saved: the product folder, ending in a separator, and
// whether the working directory's files are candidates too.
struct SavePlace {
    std::wstring folder;
    bool workingDirectoryCandidates = true;
};

// The per-user product folder under the known application-data folder; where that cannot be
// had, the working directory, unless it is the system folder or not writable: then the product
// folder under the local application-data folder, and the working directory is not looked in.
// With neither folder the working directory stays the last resort.
SavePlace savePlaceFor(const std::optional<std::wstring>& knownFolder,
                       const WorkingDirectory& workingDirectory);
// The save folder followed by "gamestate.klot".
std::wstring standardSavePathIn(const std::wstring& saveFolder);

// A file the start looked at that it could not take whole: the standard save file when it
// cannot be opened, holds no scene or is read only in part, and any other candidate that
// reads in part or holds too many klots.
struct UnreadSaveFile {
    enum class Trouble { CannotOpen, NoScene, TooManyKlots, ReadInPart };

    std::wstring path;
    Trouble trouble = Trouble::NoScene;
    // Why it could not be opened.
    std::error_code openError;
    // Where its bytes were kept, when the exit would otherwise save over them, or why they
    // could not be kept. A file the exit does not save to is left as it is.
    std::optional<std::wstring> keptAs;
    std::error_code keepError;
    // When they could not be kept: the file beside it that the exit saves to instead, empty
    // when every such name is taken and the exit saves nowhere.
    std::optional<std::wstring> savedInstead;
};

// What the start restores: the scene of the first candidate that holds one, else nothing (a
// fresh scene is spawned); the file the exit saves to (empty for none); and the files it
// could not take whole. Made absolute, the save path stays the same whatever the working directory
// becomes later.
struct RestoredScene {
    std::optional<SceneData> scene;
    std::wstring savePath;
    std::vector<UnreadSaveFile> unread;
};

// Reads the candidates in turn: the standard save file, then (unless told not to)
// "gamestate.klot" and "gamestate.db" in the working directory. A candidate that cannot be opened
// or holds no scene is passed over, and only the standard save file is ever saved over without
// holding a scene. Before a file that was not read whole may be saved over, its bytes are kept
// beside it under the first free name of NAME.damaged, NAME.damaged-2 … NAME.damaged-99: a
// copy read back whole, or the file itself moved there when it cannot be opened. A later
// damage so never costs an earlier copy. When they cannot be kept, the file is not saved
// over: the exit saves to the first free name of NAME.new, NAME.new-2 … instead.
RestoredScene restoreScene(const std::wstring& standardPath, bool workingDirectoryCandidates);

// An exit's save of the scene to path. A file made read-only is not replaced: the scene goes
// beside it to the first free name of NAME.new, NAME.new-2 … instead, as for a file whose
// bytes could not be kept aside (besideReadOnly, empty when every name is taken and the scene
// goes nowhere). Why the save failed in error.
struct ExitSave {
    std::optional<std::wstring> besideReadOnly;
    std::error_code error;
};
ExitSave saveAtExitTo(const std::wstring& path, const SceneData& scene);
