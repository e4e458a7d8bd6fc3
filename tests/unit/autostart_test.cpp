#include "app/autostart.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Autostart, RunValueQuotesThePath) {
    EXPECT_EQ(runValueFor(L"C:\\Program Files\\Klotterin\\Klotterin.exe"),
              L"\"C:\\Program Files\\Klotterin\\Klotterin.exe\"");
}

TEST(Autostart, CommandStartsOnlyTheProgramAtItsPath) {
    const wchar_t* program = L"C:\\Toys\\Klotterin.exe";
    const struct {
        const wchar_t* command;
        bool starts;
    } cases[] = {
        {L"\"C:\\Toys\\Klotterin.exe\"", true},
        {L"C:\\Toys\\Klotterin.exe", true},
        {L"  \"c:\\toys\\KLOTTERIN.EXE\" /quiet", true},
        {L"C:\\Toys\\Klotterin.exe /quiet", true},
        // Moved, renamed, or a longer name that begins alike.
        {L"\"D:\\Toys\\Klotterin.exe\"", false},
        {L"\"C:\\Toys\\Klotterin.exe.bak\"", false},
        {L"C:\\Toys\\Klotterin.exe2", false},
        {L"\"C:\\Toys\\Klotterin.exe", false},
        {L"\"\"", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(commandStartsProgram(c.command, program), c.starts) << c.command;
    }
    EXPECT_FALSE(commandStartsProgram(L"\"\"", L""));
}

TEST(Autostart, DesktopEntryQuotesThePathForItsExecKey) {
    EXPECT_EQ(desktopEntryFor("/home/a b/100%/klotterin", "/home/a\\b/klotterin.png"),
              "[Desktop Entry]\nType=Application\nName=Klotterin\n"
              "Comment=Toy bricks on your desktop\nExec=\"/home/a b/100%%/klotterin\"\n"
              "Icon=/home/a\\\\b/klotterin.png\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(desktopEntryFor("/tmp/line\nbreak/klotterin", "klotterin"), std::nullopt);
    EXPECT_EQ(desktopEntryFor("/usr/bin/klotterin", "/tmp/line\nbreak.png"), std::nullopt);
}

// What the entry is written with reads back as the same path and no other, whatever the path
// holds.
TEST(Autostart, DesktopEntryNamesTheProgramItWasWrittenFor) {
    for (const char* program :
         {"/usr/bin/klotterin", "/home/a b/klotterin", "/home/\xc3\xa5sa/klotterin",
          "/tmp/it's \"odd\" $HOME `x` \\back\\ 100%/klotterin"}) {
        const std::optional<std::string> entry = desktopEntryFor(program, "klotterin");
        ASSERT_TRUE(entry) << program;
        EXPECT_TRUE(desktopEntryStartsProgram(*entry, program)) << *entry;
        EXPECT_FALSE(desktopEntryStartsProgram(*entry, std::string(program) + "2")) << *entry;
        EXPECT_FALSE(desktopEntryStartsProgram(*entry, "/usr/bin/other")) << *entry;
    }
}

TEST(Autostart, DesktopEntriesWrittenElsewhere) {
    const char* program = "/opt/klotterin/klotterin";
    const struct {
        const char* entry;
        bool starts;
    } cases[] = {
        {"[Desktop Entry]\r\nExec = /opt/klotterin/klotterin --quiet\r\n", true},
        {"# mine\n[Desktop Entry]\nName=K\nExec=\"/opt/klotterin/klotterin\"", true},
        {"[Desktop Entry]\nExec=/opt/klotterin/klotterin\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/opt/klotterin/klotterin2\n", false},
        {"[Desktop Entry]\nExec=\n", false},
        {"[Desktop Entry]\nName=K\n[Desktop Action x]\nExec=/opt/klotterin/klotterin\n", false},
        {"Exec=/opt/klotterin/klotterin\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopEntryStartsProgram(c.entry, program), c.starts) << c.entry;
    }
}

}  // namespace
