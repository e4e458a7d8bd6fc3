/*
 * Checks the one-line text form of the commands sent to a running copy of the program and of the
 * answers it gives. parseRequest must give back exactly the command that requestLine wrote, and
 * parseAnswer must read what answerLine writes. Paths and failure texts are escaped, so a newline
 * inside them cannot end the line early. Text that cannot be read is reported with a message.
 */
#include "app/instance_protocol.h"
#include "app/commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(InstanceProtocol, EveryCommandGoesOverALineAndBack) {
    const RemoteCommand commands[] = {
        {CMD_EXIT, ""},
        {CMD_GRAVITY_ON, ""},
        {CMD_GRAVITY_OFF, ""},
        {CMD_DEBUG_DRAW_ON, ""},
        {CMD_DEBUG_DRAW_OFF, ""},
        {CMD_BASIC_COLORS, ""},
        {CMD_AMETHYST, ""},
        {CMD_TOPAZ, ""},
        {CMD_PERIDOT, ""},
        {CMD_RESET, ""},
        {CMD_SECOND_START, ""},
        {CMD_SAVE, "/home/u/a b.klot"},
        {CMD_LOAD, "/x/line\nbreak\\back\rslash"},
        {CMD_LOAD, "/ä/ö.klot"},
    };
    for (const RemoteCommand& command : commands) {
        const std::string line = requestLine(command);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        std::string error;
        EXPECT_EQ(parseRequest(line, error), command) << line << ": " << error;
    }
    // The round trip alone would also pass if both directions shared a mistake, so these two pin
    // the text itself. In the second, the backslash becomes two and the newline becomes a
    // backslash and an n.
    EXPECT_EQ(requestLine({CMD_GRAVITY_ON, ""}), "gravity on");
    EXPECT_EQ(requestLine({CMD_SAVE, "/a\\b\nc"}), "save /a\\\\b\\nc");
}

TEST(InstanceProtocol, RefusesWhatIsNoRequest) {
    struct Case {
        const char* line;
        // An unknown first word, a known word with a bad argument and a bad path each have their
        // own message. Case matters, so QUIT and On are refused. In a path, a backslash before t,
        // a backslash at the end and a raw carriage return are not valid escaped text.
        const char* error;
    } cases[] = {
        {"", "no such command: "},
        {"jump", "no such command: jump"},
        {"QUIT", "no such command: QUIT"},
        {"quit now", "a wrong argument: quit now"},
        {"gravity", "a wrong argument: gravity"},
        {"gravity maybe", "a wrong argument: gravity maybe"},
        {"gravity On", "a wrong argument: gravity On"},
        {"palette red", "a wrong argument: palette red"},
        {"save", "the path is not an absolute path, escaped"},
        {"save relative.klot", "the path is not an absolute path, escaped"},
        {"load /a\\tb", "the path is not an absolute path, escaped"},
        {"load /a\\", "the path is not an absolute path, escaped"},
        {"load /a\rb", "the path is not an absolute path, escaped"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parseRequest(c.line, error), std::nullopt) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

TEST(InstanceProtocol, AnswersSayDoneOrWhyNot) {
    EXPECT_EQ(answerLine(std::nullopt), "ok");
    EXPECT_EQ(answerLine("The file\n/a\ncannot be opened."),
              "error The file\\n/a\\ncannot be opened.");
    struct Case {
        const char* line;
        bool ok;
        // A line that is no answer counts as a failure, and the message quotes it escaped: the
        // unknown escape \q shows up with its backslash doubled.
        const char* failure;
    } cases[] = {
        {"ok", true, ""},
        {"error The file\\n/a\\ncannot be opened.", false, "The file\n/a\ncannot be opened."},
        {"error ", false, ""},
        {"ok then", false, "the running copy gave an answer that is none: ok then"},
        {"error \\q", false, "the running copy gave an answer that is none: error \\\\q"},
        {"", false, "the running copy gave an answer that is none: "},
    };
    for (const Case& c : cases) {
        const Answer answer = parseAnswer(c.line);
        EXPECT_EQ(answer.ok, c.ok) << c.line;
        EXPECT_EQ(answer.failure, c.failure) << c.line;
    }
}

}  // namespace
