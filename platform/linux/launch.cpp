/*
 * Turns the command line into either an exit status or a start that may go on. Help, version, a
 * wrong line and commands for the running copy end before a lock is touched; only Run goes on to
 * take the instance's lock and, once that is held, the scene file's. The locks live in the
 * caller's objects, so they outlast this call.
 */
#include "platform/linux/launch.h"

#include "app/notices.h"
#include "app/scene_lock.h"
#include "persist/utf8.h"
#include "platform/linux/desktop_notice.h"
#include "platform/linux/running_copy.h"
#include "platform/linux/user_data_folder.h"

#include <glib.h>

#include <cstdio>
#include <vector>

namespace {

std::string workingDirectory() {
    gchar* folder = g_get_current_dir();
    std::string path = folder;
    g_free(folder);
    return path;
}

Launch ending(int status) {
    Launch launch;
    launch.exitStatus = status;
    return launch;
}

}  // namespace

// The scene file's lock, beside the standard save file in the user's data folder.
std::string sceneLockPath() {
    return toUtf8(sceneLockPathFor(userDataPath(), {}));
}

Launch launch(int argc, char** argv, SingleInstance& instance, SceneFileLock& sceneLock) {
    // Skips argv[0], the program's own name: with argc 3 the parser gets the last two strings.
    const CommandLine line =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), workingDirectory());
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(commandLineHelp(), stdout);
            return ending(EXIT_DONE);
        case CommandLine::Action::Version:
            std::puts("klotterin " KLOTTERIN_VERSION);
            return ending(EXIT_DONE);
        case CommandLine::Action::Wrong:
            std::fprintf(stderr, "klotterin: %s\n", line.error.c_str());
            return ending(EXIT_WRONG_COMMAND_LINE);
        case CommandLine::Action::Send:
            return ending(sendToRunningCopy(line.commands));
        case CommandLine::Action::Run:
            break;
    }
    Launch start;
    start.shell = line.shell;
    switch (instance.take()) {
        case SingleInstance::Outcome::Taken:
            // Only Held ends the start here; when the scene lock gives Failed, the start goes on.
            if (sceneLock.take(sceneLockPath()) == SceneFileLock::Outcome::Held) {
                showDesktopNotice(ALREADY_RUNNING_NOTICE);
                return ending(EXIT_ALREADY_RUNNING);
            }
            break;
        case SingleInstance::Outcome::Held:
            knockOnRunningCopy();
            return ending(EXIT_ALREADY_RUNNING);
        // exitStatus stays unset on this path, so the caller has to look at noLock before it goes
        // on.
        case SingleInstance::Outcome::Failed:
            start.noLock =
                "Klotterin does not start: the lock that keeps it to one copy per user "
                "cannot be made: " +
                instance.problem() + ".";
            std::fprintf(stderr, "klotterin: %s\n", start.noLock.c_str());
            break;
    }
    return start;
}
