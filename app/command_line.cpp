/*
 * Reads the arguments from left to right into one CommandLine and stops at the first that is
 * wrong. Each is split into a word and an optional value, then taken as an option of the start or
 * looked up among commandWords(), whose entries decide which words are commands and what they
 * accept. A command's value is checked and turned into a RemoteCommand, so a list that comes back
 * for sending holds ids and full paths rather than text still to be interpreted. Nothing is
 * carried out or printed here; the outcome lies in the returned action. No state is kept between
 * calls.
 */
#include "app/command_line.h"

#include "app/commands.h"
#include "persist/utf8.h"

#include <optional>
#include <string_view>

namespace {

// The palette names and exit statuses are written out by hand here, so a change to the command
// words or to ExitStatus has to be made in this text too.
constexpr const char* HELP =
    "Usage: klotterin [--x11 | --wayland]\n"
    "       klotterin COMMAND...\n"
    "\n"
    "Klotterin: toy bricks on the desktop. One copy runs per user; a second start tells the\n"
    "copy that runs and ends.\n"
    "\n"
    "Commands for the copy that runs, carried out in the order given:\n"
    "  --quit             save the scene and end, as Esc does (comes last)\n"
    "  --gravity on|off   turn gravity on or off\n"
    "  --debug on|off     show or hide the physics debug overlay\n"
    "  --palette NAME     colour the klots: basic-colors, amethyst, topaz or peridot\n"
    "  --reset            replace the klots with a fresh set, without a question\n"
    "  --save FILE        save the scene to FILE, overwriting it\n"
    "  --load FILE        replace the scene with FILE's, when all of it reads\n"
    "A relative FILE is taken from the working directory of the command.\n"
    "\n"
    "Options:\n"
    "  --x11              run on X11 (on a Wayland session through XWayland)\n"
    "  --wayland          run as a Wayland client (the compositor must offer the layer shell)\n"
    "  --help             print this help\n"
    "  --version          print the version\n"
    "Without --x11 or --wayland it runs on Wayland where the compositor offers the layer\n"
    "shell, else on X11.\n"
    "\n"
    "Exit status: 0 done; 1 a copy runs already (at a start); 2 a wrong command line;\n"
    "3 no copy runs to take the commands; 4 the copy that runs could not carry one out;\n"
    "5 the lock that keeps to one copy cannot be made (it says why).\n";

// Changes only the ASCII letters, whatever the locale; the bytes of a longer UTF-8 character pass
// through as they are.
std::string lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The argument as the user wrote it, within quotes.
std::string quoted(std::string_view argument) {
    std::string text(1, '\'');
    text += escapeLine(argument);
    text += '\'';
    return text;
}

// Bytes that are not UTF-8 do not survive the way to wide text and back, so a difference shows
// them.
bool validUtf8(const std::string& text) {
    return toUtf8(fromUtf8(text)) == text;
}

// The choices a word's argument has, as "on or off".
std::string choicesOf(std::string_view word) {
    // A word may have several entries, one for each choice, each with an id of its own.
    std::vector<std::string> choices;
    for (const CommandWord& known : commandWords()) {
        if (word == known.word && known.argument != nullptr) {
            choices.push_back(known.argument);
        }
    }
    std::string listed;
    for (size_t i = 0; i < choices.size(); ++i) {
        // Four choices a, b, c and d come out as "a, b, c or d", two as "a or b".
        listed += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    }
    return listed;
}

// The command of the word with its argument, or why not.
std::optional<RemoteCommand> commandOf(std::string_view word,
                                       const std::optional<std::string>& argument,
                                       const std::string& workingDirectory, std::string& error) {
    const std::string option = "--" + std::string(word);
    // An entry whose choice does not match lets the search go on to the next entry of the same
    // word; the other outcomes return at once.
    for (const CommandWord& known : commandWords()) {
        if (word != known.word) {
            continue;
        }
        if (known.argument == nullptr) {
            if (argument) {
                error = option + " takes no argument";
                return std::nullopt;
            }
            return RemoteCommand{known.id, {}};
        }
        if (!argument) {
            error = option + " needs " + (takesFile(known) ? "a FILE" : choicesOf(word));
            return std::nullopt;
        }
        if (takesFile(known)) {
            // An empty name has to be refused before front() is called on it below.
            if (argument->empty()) {
                error = option + " needs a FILE, not an empty name";
                return std::nullopt;
            }
            if (!validUtf8(*argument)) {
                error = option + ": the path " + escapeLine(*argument) + " is not UTF-8";
                return std::nullopt;
            }
            // From /tmp, "a.txt" becomes "/tmp/a.txt"; dots in the path are kept, so "../a.txt"
            // becomes "/tmp/../a.txt".
            const bool absolute = argument->front() == '/';
            return RemoteCommand{known.id,
                                 absolute ? *argument : workingDirectory + "/" + *argument};
        }
        // Only the user's side is lowered, so "ON" matches a choice listed as "on"; the listed
        // choices must themselves be lower case.
        if (lowercase(*argument) == known.argument) {
            return RemoteCommand{known.id, {}};
        }
    }
    error = option + " takes " + choicesOf(word) + ", not " + quoted(argument.value_or(""));
    return std::nullopt;
}

// The first entry of the word decides, so entries that share a word must agree on whether they
// take an argument.
bool takesArgument(std::string_view word) {
    for (const CommandWord& known : commandWords()) {
        if (word == known.word) {
            return known.argument != nullptr;
        }
    }
    return false;
}

bool isCommand(std::string_view word) {
    for (const CommandWord& known : commandWords()) {
        if (word == known.word) {
            return true;
        }
    }
    return false;
}

// Starts from a fresh result, so commands gathered before the error are dropped and none of them
// is sent.
CommandLine wrong(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::Wrong;
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& workingDirectory) {
    CommandLine line;
    bool help = false;
    bool version = false;
    std::optional<ShellChoice> shell;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Refuses a bare word, a single dash and "--" alone.
        if (argument.substr(0, 2) != "--" || argument.size() == 2) {
            return wrong(quoted(argument) + " is no option; --help lists them");
        }
        const size_t equals = argument.find('=');
        // For "--save=a=b" the first equals sign is at 6, so the word is the 4 characters "save"
        // and the value "a=b".
        const std::string word =
            argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        // Kept optional because "--save=" gives an empty value, which differs from none: it does
        // not take the next argument.
        std::optional<std::string> value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        }
        if (word == "help" || word == "version") {
            (word == "help" ? help : version) = true;
        } else if (word == "x11" || word == "wayland") {
            const ShellChoice choice = word == "x11" ? ShellChoice::X11 : ShellChoice::Wayland;
            // Giving the same shell twice is accepted.
            if (shell && *shell != choice) {
                return wrong("--x11 and --wayland choose different shells: give one");
            }
            shell = choice;
        } else if (isCommand(word)) {
            if (!value && takesArgument(word) && i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, and stepping i past it keeps
                // it from being read as an option.
                value = arguments[++i];
            }
            std::string error;
            const std::optional<RemoteCommand> command =
                commandOf(word, value, workingDirectory, error);
            if (!command) {
                return wrong(error);
            }
            // Tested before the new command is added, so a second --quit is refused as well, while
            // an option such as --x11 may still follow.
            if (!line.commands.empty() && line.commands.back().id == CMD_EXIT) {
                return wrong("--quit ends the copy that runs: it comes last");
            }
            line.commands.push_back(*command);
            // commandOf has already judged the value, so the check below is left to the options
            // that take none.
            continue;
        } else {
            return wrong("unknown option " + quoted(argument) + "; --help lists them");
        }
        if (value) {
            return wrong("--" + word + " takes no argument");
        }
    }
    line.shell = shell.value_or(ShellChoice::Automatic);
    // Help goes before version, and both before commands, wherever they stood; a wrong argument
    // has already returned by now, even beside --help.
    if (help) {
        line.action = CommandLine::Action::Help;
    } else if (version) {
        line.action = CommandLine::Action::Version;
    } else if (!line.commands.empty()) {
        line.action = CommandLine::Action::Send;
    }
    return line;
}

const char* commandLineHelp() {
    return HELP;
}
