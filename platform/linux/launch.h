#pragma once

// The beginning of the Linux program's main, before it chooses a shell: the command line read
// and what it asks carried out.

#include "app/command_line.h"
#include "platform/linux/scene_file_lock.h"
#include "platform/linux/single_instance.h"

#include <optional>
#include <string>

struct Launch {
    // Set when the process ends here: the help or the version printed, the commands sent to
    // the copy that runs, a wrong line or a second start.
    std::optional<int> exitStatus;
    ShellChoice shell = ShellChoice::Automatic;
    // Where the lock cannot be made: why, for a box (stderr has it already). The process then
    // ends with EXIT_NO_LOCK.
    std::string noLock;
};

// For a start, the instance's lock and the scene file's taken; a second start knocks on the
// copy that runs, and a start beside Klotterin.exe, which holds the scene file's lock, says
// itself that Klotterin runs.
Launch launch(int argc, char** argv, SingleInstance& instance, SceneFileLock& sceneLock);
