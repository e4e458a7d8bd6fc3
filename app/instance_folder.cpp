/*
 * Works from facts gathered beforehand and touches no file itself. The runtime folder must pass
 * whyNotPrivate to be chosen, while the two cache candidates need only be absolute paths.
 */
#include "app/instance_folder.h"

#include "persist/user_folders.h"

namespace {

constexpr uint32_t PRIVATE_MODE = 0700;

std::string octal(uint32_t mode) {
    std::string digits;
    // Four digits, highest first, so leading zeros stay: 0755 gives "0755" and 01700 gives "1700".
    for (int shift = 9; shift >= 0; shift -= 3) {
        digits += static_cast<char>('0' + ((mode >> shift) & 7));
    }
    return digits;
}

}  // namespace

std::string whyNotPrivate(const std::string& path, const FolderFacts& facts, uint32_t uid) {
    if (!facts.exists) {
        return path + " does not exist";
    }
    if (!facts.isFolder) {
        return path + " is not a folder (a link or a file is there)";
    }
    if (facts.owner != uid) {
        return path + " belongs to another user (uid " + std::to_string(facts.owner) + ")";
    }
    // The mask keeps the set-id and sticky bits, so 01700 is refused just as 0755 is.
    if ((facts.mode & 07777) != PRIVATE_MODE) {
        return path + " has mode " + octal(facts.mode & 07777) + ", not 0700";
    }
    return {};
}

std::optional<std::string> chooseInstanceFolder(const InstanceFolderFacts& facts) {
    if (isAbsolutePath(facts.runtimeDir) &&
        whyNotPrivate(facts.runtimeDir, facts.runtime, facts.uid).empty()) {
        return facts.runtimeDir + "/klotterin";
    }
    if (isAbsolutePath(facts.cacheHome)) {
        return facts.cacheHome + "/klotterin";
    }
    if (isAbsolutePath(facts.home)) {
        return facts.home + "/.cache/klotterin";
    }
    return std::nullopt;
}
