/*
 * Checks how a list of arguments becomes an action, a shell choice, a list of remote commands or
 * an error text. The cases go through parse(), which gives parseCommandLine a fixed working
 * folder, so the absolute paths expected here do not depend on where the tests run. Three tables
 * cover plain starts, commands to send and lines that are refused; the last test holds the help
 * text against commandWords(). No test dispatches the commands it gets.
 */
#include "app/command_line.h"
#include "app/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// The second argument is the folder that relative file names are put after: "mine.klot" comes out
// as "/home/u/work/mine.klot".
CommandLine parse(std::vector<std::string> arguments) {
    return parseCommandLine(arguments, "/home/u/work");
}

// Help and Version win over a command given before them, so --quit --help only helps, while a
// shell chosen earlier is kept: --x11 --version gives Version with X11. The same shell named twice
// is accepted.
TEST(CommandLine, StartsChoosesAShellOrAnswersAtOnce) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        ShellChoice shell;
    } cases[] = {
        {{}, Action::Run, ShellChoice::Automatic},
        {{"--x11"}, Action::Run, ShellChoice::X11},
        {{"--wayland"}, Action::Run, ShellChoice::Wayland},
        {{"--wayland", "--wayland"}, Action::Run, ShellChoice::Wayland},
        {{"--help"}, Action::Help, ShellChoice::Automatic},
        {{"--quit", "--help"}, Action::Help, ShellChoice::Automatic},
        {{"--version"}, Action::Version, ShellChoice::Automatic},
        {{"--x11", "--version"}, Action::Version, ShellChoice::X11},
        {{"--x11", "--quit"}, Action::Send, ShellChoice::X11},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.action) << testing::PrintToString(c.arguments) << line.error;
        EXPECT_EQ(line.shell, c.shell) << testing::PrintToString(c.arguments);
    }
}

// A relative name is joined to the folder as text and not normalised, so "../up/x" keeps its dots.
// The words after --gravity, --debug and --palette match in any case. What follows = is taken as
// the value even if it looks like an option: --load=--quit names a file.
TEST(CommandLine, CommandsInTheirOrderWithAbsoluteFiles) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<RemoteCommand> commands;
    } cases[] = {
        {{"--quit"}, {{CMD_EXIT, ""}}},
        {{"--gravity", "on"}, {{CMD_GRAVITY_ON, ""}}},
        {{"--gravity=OFF"}, {{CMD_GRAVITY_OFF, ""}}},
        {{"--debug", "On", "--debug", "off"}, {{CMD_DEBUG_DRAW_ON, ""}, {CMD_DEBUG_DRAW_OFF, ""}}},
        {{"--palette", "basic-colors"}, {{CMD_BASIC_COLORS, ""}}},
        {{"--palette", "Amethyst"}, {{CMD_AMETHYST, ""}}},
        {{"--palette=topaz", "--palette", "PERIDOT"}, {{CMD_TOPAZ, ""}, {CMD_PERIDOT, ""}}},
        {{"--reset", "--quit"}, {{CMD_RESET, ""}, {CMD_EXIT, ""}}},
        {{"--save", "mine.klot"}, {{CMD_SAVE, "/home/u/work/mine.klot"}}},
        {{"--save", "../up/x"}, {{CMD_SAVE, "/home/u/work/../up/x"}}},
        {{"--load", "/abs/a b.klot"}, {{CMD_LOAD, "/abs/a b.klot"}}},
        {{"--load=--quit"}, {{CMD_LOAD, "/home/u/work/--quit"}}},
        {{"--load", "line\nbreak"}, {{CMD_LOAD, "/home/u/work/line\nbreak"}}},
        {{"--load", "a", "--gravity", "on", "--quit"},
         {{CMD_LOAD, "/home/u/work/a"}, {CMD_GRAVITY_ON, ""}, {CMD_EXIT, ""}}},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, Action::Send) << testing::PrintToString(c.arguments) << line.error;
        EXPECT_EQ(line.commands, c.commands) << testing::PrintToString(c.arguments);
    }
}

// Option names, unlike the words they take, must match in case: --Quit is unknown though OFF
// passes above. A missing value and an empty one get different texts, as --gravity and --gravity=
// show.
TEST(CommandLine, SaysWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"quit"}, "'quit' is no option; --help lists them"},
        {{"--"}, "'--' is no option; --help lists them"},
        {{"-q"}, "'-q' is no option; --help lists them"},
        {{"--jump"}, "unknown option '--jump'; --help lists them"},
        {{"--Quit"}, "unknown option '--Quit'; --help lists them"},
        {{"--gravity"}, "--gravity needs on or off"},
        {{"--gravity", "maybe"}, "--gravity takes on or off, not 'maybe'"},
        {{"--gravity="}, "--gravity takes on or off, not ''"},
        {{"--palette", "red"},
         "--palette takes basic-colors, amethyst, topaz or peridot, not 'red'"},
        {{"--save"}, "--save needs a FILE"},
        {{"--load", ""}, "--load needs a FILE, not an empty name"},
        {{"--load", "\xff.klot"}, "--load: the path \xff.klot is not UTF-8"},
        {{"--quit=now"}, "--quit takes no argument"},
        {{"--help=me"}, "--help takes no argument"},
        {{"--x11", "--wayland"}, "--x11 and --wayland choose different shells: give one"},
        {{"--quit", "--gravity", "on"}, "--quit ends the copy that runs: it comes last"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, Action::Wrong) << testing::PrintToString(c.arguments);
        EXPECT_EQ(line.error, c.error) << testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, HelpListsEveryCommandAndOption) {
    const std::string help = commandLineHelp();
    for (const CommandWord& word : commandWords()) {
        const std::string option = std::string("--") + word.word;
        // The spaces on both sides make the whole option match, not the beginning of a longer one.
        EXPECT_NE(help.find("  " + option + " "), std::string::npos) << option;
        // A command without an argument has null here, which std::string::find must not be given.
        if (word.argument != nullptr) {
            EXPECT_NE(help.find(word.argument), std::string::npos) << word.argument;
        }
    }
    for (const char* option : {"--x11", "--wayland", "--help", "--version"}) {
        EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
}

}  // namespace
