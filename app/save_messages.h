#pragma once

// What the program tells the user about its save files, each in one message box: the files
// a start could not take whole, a save that failed, a file the Load command did not load.

#include "persist/save_file.h"
#include "persist/save_location.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

inline constexpr const wchar_t* UNREAD_FILES_CAPTION = L"Klotterin Save File";
inline constexpr const wchar_t* SAVE_FAILED_CAPTION = L"Save Failed";
inline constexpr const wchar_t* LOAD_FAILED_CAPTION = L"Load Failed";
inline constexpr const wchar_t* LOAD_IN_PART_CAPTION = L"Load Part of a File?";

// Each file, what kept it from being read whole, and where its bytes were kept.
std::wstring describeUnreadFiles(const std::vector<UnreadSaveFile>& files);
// The file that was not written and why.
std::wstring describeFailedSave(const std::wstring& path, const std::error_code& error);

struct SaveMessage {
    std::wstring text;
    const wchar_t* caption = SAVE_FAILED_CAPTION;
};
// What the exit's save to path tells, if anything: that it failed and why, or that the file
// was read-only and where the scene went instead.
std::optional<SaveMessage> describeExitSave(const std::wstring& path, const ExitSave& save);
// The file that was not loaded: why it could not be opened (scene none), or that it holds no
// scene or too many klots.
std::wstring describeFailedLoad(const std::wstring& path, const std::optional<SceneData>& scene,
                                const std::error_code& openError);
// The question before the Load command replaces the scene with a file read only in part:
// how many klots and links read, and what stopped the reading.
std::wstring askLoadInPart(const std::wstring& path, const SceneData& scene);
// The same said of a command that cannot be asked, which left the scene as it was.
std::wstring describeNotLoadedInPart(const std::wstring& path, const SceneData& scene);
