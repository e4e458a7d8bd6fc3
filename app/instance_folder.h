#pragma once

// Where a Linux shell keeps its single-instance lock and its command socket: a folder only the
// user can write or enter, so that no one else can take the lock's name, plant a link beside
// it or listen in the program's place.

#include <cstdint>
#include <optional>
#include <string>

// What the system says of a path, a link not followed.
struct FolderFacts {
    bool exists = false;
    // A folder itself, not a link to one or another kind of file.
    bool isFolder = false;
    uint32_t owner = 0;
    // The permission bits.
    uint32_t mode = 0;
};

// What a shell learns before it chooses: the user, XDG_RUNTIME_DIR (empty when unset) and
// what is at it, XDG_CACHE_HOME (empty when unset) and the home folder.
struct InstanceFolderFacts {
    uint32_t uid = 0;
    std::string runtimeDir;
    FolderFacts runtime;
    std::string cacheHome;
    std::string home;
};

// Why the folder is not the user's own of mode 0700; empty when it is.
std::string whyNotPrivate(const std::string& path, const FolderFacts& facts, uint32_t uid);

// The folder for the lock and the socket: "klotterin" in XDG_RUNTIME_DIR when that is the
// user's own of mode 0700, else in the cache home (XDG_CACHE_HOME, else HOME/.cache). A
// relative path in any of them is ignored, as the XDG base directory rules ask. The shell
// makes the folder (mode 0700) and checks it with whyNotPrivate before it uses it; nothing
// when no absolute home is known.
std::optional<std::string> chooseInstanceFolder(const InstanceFolderFacts& facts);
