#include "app/scene_lock.h"

#include "persist/save_location.h"

std::wstring sceneLockPathFor(const std::optional<std::wstring>& knownFolder) {
    return standardSavePathIn(saveFolderFor(knownFolder)) + L".lock";
}
