#pragma once

// What the Linux program's command line asks for: a start (on the shell chosen), commands for
// the copy that runs, the help or the version.

#include "app/instance_protocol.h"

#include <string>
#include <vector>

enum class ShellChoice { Automatic, Wayland, X11 };

struct CommandLine {
    enum class Action { Run, Send, Help, Version, Wrong };
    Action action = Action::Run;
    ShellChoice shell = ShellChoice::Automatic;
    // For Send, in the order given; a file's path is absolute.
    std::vector<RemoteCommand> commands;
    // For Wrong: what is wrong, for a line on stderr.
    std::string error;
};

// The program's exit statuses, as --help lists them.
enum ExitStatus : int {
    EXIT_DONE = 0,
    EXIT_ALREADY_RUNNING = 1,
    EXIT_WRONG_COMMAND_LINE = 2,
    EXIT_NO_COPY_RUNNING = 3,
    EXIT_NOT_CARRIED_OUT = 4,
    EXIT_NO_LOCK = 5,
};

// The arguments after the program's name. A relative FILE is taken from workingDirectory,
// where the sender runs; a path that is not UTF-8 is wrong, as the scene's paths are text.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& workingDirectory);

// What --help prints: every option, command and exit status.
const char* commandLineHelp();
