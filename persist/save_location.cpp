#include "persist/save_location.h"

#include "persist/file_access.h"
#include "platform/platform.h"

namespace {

std::wstring lookUpSaveFolder() {
    const std::wstring separator(1, platform::PATH_SEPARATOR);
    if (std::optional<std::wstring> known = platform::knownFolderPath()) {
        std::wstring folder = *known + separator + L"Klotterin" + separator;
        platform::debugOutput(L"Got Folder Path: ");
        platform::debugOutput(folder);
        platform::debugOutput(L"\n");
        return folder;
    }
    platform::debugOutput(L"NO Folder Path\n");
    return L"." + separator;
}

}  // namespace

std::wstring saveFolder() {
    return lookUpSaveFolder();
}

std::wstring standardSavePath() {
    return lookUpSaveFolder() + L"gamestate.klot";
}

std::wstring defaultSavePath() {
    const std::wstring standard = standardSavePath();
    for (const std::wstring& candidate :
         {standard, std::wstring(L"gamestate.klot"), std::wstring(L"gamestate.db")}) {
        // Whether it opens for reading is the test, not whether it exists.
        if (openForReading(toFilePath(candidate))) {
            return candidate;
        }
    }
    return standard;
}
