#pragma once

// The lock beside the standard save file (app/scene_lock.h) as the native program takes it:
// a record lock of its first byte, the kind Wine's server places for Klotterin.exe's
// LockFileEx, so each sees the other's. Held for the life of the object.

#include <string>

class SceneFileLock {
public:
    enum class Outcome { Taken, Held, Failed };

    SceneFileLock() = default;
    SceneFileLock(const SceneFileLock&) = delete;
    SceneFileLock& operator=(const SceneFileLock&) = delete;
    ~SceneFileLock();

    // Takes the lock at the path, making its folder (the user's own) first; Held when another
    // program holds it, Failed when the file cannot be made.
    Outcome take(const std::string& path);

private:
    int file_ = -1;
};
