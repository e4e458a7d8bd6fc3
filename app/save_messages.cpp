#include "app/save_messages.h"

#include "persist/utf8.h"

#include <algorithm>

namespace {

// The system's words for the error, as a sentence of its own.
std::wstring reason(const std::error_code& error) {
    std::wstring text = fromUtf8(error.message());
    while (!text.empty() && (text.back() == L'.' || text.back() == L'\r' || text.back() == L'\n' ||
                             text.back() == L' ')) {
        text.pop_back();
    }
    return text + L".";
}

std::wstring tooManyKlots() {
    return L"holds more than " + std::to_wstring(MAX_SAVED_KLOTS) +
           L" klots, more than Klotterin can move.";
}

std::wstring counted(size_t count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

size_t linkCount(const SceneData& scene) {
    size_t ends = 0;
    for (const SavedKlot& klot : scene.klots) {
        ends += static_cast<size_t>(std::count_if(klot.links.begin(), klot.links.end(),
                                                  [](int32_t n) { return n != NO_KLOT; }));
    }
    return ends / 2;
}

std::wstring whatStopped(const std::optional<ReadStop>& stop) {
    if (!stop) {
        return L"the rest could not be read";
    }
    const std::wstring line = L"line " + std::to_wstring(stop->line);
    switch (stop->why) {
        case ReadStop::Why::NotANumber:
            return line + L" holds text that is not a number";
        case ReadStop::Why::OutOfRange:
            return line + L" holds a number out of range";
        case ReadStop::Why::EndsWithinALine:
            return L"the file ends within " + line;
        case ReadStop::Why::TooLong:
            return L"the file is longer than Klotterin reads, at " + line;
    }
    return L"";
}

std::wstring whatWentWrong(const UnreadSaveFile& file) {
    switch (file.trouble) {
        case UnreadSaveFile::Trouble::CannotOpen:
            return L"cannot be opened. " + reason(file.openError);
        case UnreadSaveFile::Trouble::NoScene:
            return L"holds no scene.";
        case UnreadSaveFile::Trouble::TooManyKlots:
            return tooManyKlots();
        case UnreadSaveFile::Trouble::ReadInPart:
            return L"could be read only in part; the scene shows what was read.";
    }
    return L"";
}

std::wstring whatWasKept(const UnreadSaveFile& file) {
    if (file.keptAs) {
        return L"The file as it was is kept as\n" + *file.keptAs;
    }
    if (file.keepError) {
        const std::wstring notKept =
            L"It could not be kept aside. " + reason(file.keepError) + L"\nSo it is not saved over";
        if (file.savedInstead && !file.savedInstead->empty()) {
            return notKept + L": the exit saves the scene to\n" + *file.savedInstead;
        }
        return notKept + L", and the exit saves the scene nowhere: every name beside it is taken.";
    }
    return L"It is left as it is.";
}

}  // namespace

std::wstring describeUnreadFiles(const std::vector<UnreadSaveFile>& files) {
    std::wstring text;
    for (const UnreadSaveFile& file : files) {
        if (!text.empty()) {
            text += L"\n\n";
        }
        text += L"The save file\n" + file.path + L"\n" + whatWentWrong(file) + L"\n" +
                whatWasKept(file);
    }
    return text;
}

std::wstring describeFailedSave(const std::wstring& path, const std::error_code& error) {
    return L"The scene could not be saved to\n" + path + L"\n" + reason(error);
}

std::optional<SaveMessage> describeExitSave(const std::wstring& path, const ExitSave& save) {
    if (!save.besideReadOnly) {
        return save.error ? std::optional(SaveMessage{describeFailedSave(path, save.error)})
                          : std::nullopt;
    }
    const std::wstring notReplaced =
        L"The save file\n" + path + L"\nis read-only, so it is not replaced";
    if (save.besideReadOnly->empty()) {
        return SaveMessage{notReplaced +
                           L", and the scene is saved nowhere: every name beside it is taken."};
    }
    if (save.error) {
        return SaveMessage{notReplaced + L", and the scene could not be saved beside it to\n" +
                           *save.besideReadOnly + L"\n" + reason(save.error)};
    }
    return SaveMessage{notReplaced + L": the scene is saved beside it to\n" + *save.besideReadOnly,
                       UNREAD_FILES_CAPTION};
}

std::wstring describeFailedLoad(const std::wstring& path, const std::optional<SceneData>& scene,
                                const std::error_code& openError) {
    std::wstring what;
    if (!scene) {
        what = L"cannot be opened. " + reason(openError);
    } else if (scene->tooManyKlots) {
        what = tooManyKlots();
    } else {
        what = L"holds no scene.";
    }
    return L"The file\n" + path + L"\n" + what + L"\nThe scene is left as it was.";
}

namespace {

std::wstring readInPart(const std::wstring& path, const SceneData& scene) {
    return L"The file\n" + path + L"\ncould be read only in part: " +
           counted(scene.klots.size(), L"klot", L"klots") + L" and " +
           counted(linkCount(scene), L"link", L"links") + L" read, then " +
           whatStopped(scene.stop) + L".";
}

}  // namespace

std::wstring askLoadInPart(const std::wstring& path, const SceneData& scene) {
    return readInPart(path, scene) + L"\nReplace the scene with what was read?";
}

std::wstring describeNotLoadedInPart(const std::wstring& path, const SceneData& scene) {
    return readInPart(path, scene) +
           L"\nThe scene is left as it was; Load in the menu can take what was read.";
}
