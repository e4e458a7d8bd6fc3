#include "persist/save_location.h"

#include "persist/file_access.h"

#include <filesystem>
#include <system_error>

std::wstring absolutePath(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path full =
        std::filesystem::absolute(toFilePath(path), error).lexically_normal();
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

std::wstring defaultSavePathFor(const std::wstring& standardPath) {
    for (const std::wstring& candidate :
         {standardPath, std::wstring(L"gamestate.klot"), std::wstring(L"gamestate.db")}) {
        // Whether it opens for reading is the test, not whether it exists.
        if (openForReading(toFilePath(candidate))) {
            return absolutePath(candidate);
        }
    }
    return absolutePath(standardPath);
}
