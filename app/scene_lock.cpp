/*
 * Derives the lock's path from the save file's own, so both share a folder.
 */
#include "app/scene_lock.h"

std::wstring sceneLockPathFor(const std::optional<std::wstring>& knownFolder,
                              const WorkingDirectory& workingDirectory) {
    return standardSavePathIn(savePlaceFor(knownFolder, workingDirectory).folder) + L".lock";
}
