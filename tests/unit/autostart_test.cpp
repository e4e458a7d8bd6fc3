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

TEST(Autostart, StartupApprovalMarkSaysWhetherWindowsStartsTheValue) {
    using Mark = std::vector<uint8_t>;
    const Mark off = {3, 0, 0, 0, 0x10, 0x52, 0x8f, 0x3a, 0x1b, 0xe1, 0xd8, 0x01};
    const struct {
        const char* name;
        std::optional<Mark> mark;
        bool allows;
    } cases[] = {
        {"no mark", std::nullopt, true},
        {"enabled", Mark{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"enabled again", Mark{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"disabled with its time", off, false},
        {"disabled, other form", Mark{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"empty", Mark{}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startupApprovalAllows(c.mark), c.allows) << c.name;
    }
}

TEST(Autostart, DesktopEntryQuotesThePathForItsExecKey) {
    EXPECT_EQ(desktopEntryFor("/home/a b/$x/klotterin", "/home/a\\b/klotterin.png"),
              "[Desktop Entry]\nType=Application\nName=Klotterin\n"
              "Comment=Toy bricks on your desktop\nExec=\"/home/a b/\\\\$x/klotterin\"\n"
              "Icon=/home/a\\\\b/klotterin.png\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

// The icon is a string value: what would end its line or be trimmed is escaped, never refused.
TEST(Autostart, DesktopEntryEscapesTheIconAsAStringValue) {
    const std::optional<std::string> entry =
        desktopEntryFor("/usr/bin/klotterin", " /tmp/line\nbreak\ttab\r.png");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("\nIcon=\\s/tmp/line\\nbreak\\ttab\\r.png\nTerminal=false\n"),
              std::string::npos)
        << *entry;
    EXPECT_TRUE(desktopEntryStartsProgram(*entry, "/usr/bin/klotterin")) << *entry;
}

// What the entry is written with reads back as the same path and no other, whatever the path
// holds.
TEST(Autostart, DesktopEntryNamesTheProgramItWasWrittenFor) {
    for (const char* program :
         {"/usr/bin/klotterin", "/home/a b/klotterin", "/home/\xc3\xa5sa/klotterin",
          "/tmp/it's \"odd\" $HOME `x` \\back\\ #1/klotterin", "/tmp/#hash/klotterin"}) {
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
        {"[Desktop Entry]\r\nType=Application\r\nExec = /opt/klotterin/klotterin --quiet\r\n",
         true},
        {"# mine\n[Desktop Entry]\nType=Application\nName=K\nExec=\"/opt/klotterin/klotterin\"",
         true},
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

// Each read as GLib 2.74 reads it (Gio.DesktopAppInfo.new_from_keyfile and the command it
// launches), with the program at its path.
TEST(Autostart, DesktopEntriesAsGLibReadsThem) {
    const std::string app = "[Desktop Entry]\nType=Application\n";
    const std::string program = "/opt/klotterin/klotterin";
    const struct {
        std::string entry;
        std::string program;
        bool starts;
    } cases[] = {
        {"  [Desktop Entry]\n  Type = Application\nExec=\t/opt/klotterin/klotterin %u\n", program,
         true},
        {app + "Exec='/opt/klotterin/klotterin'\n", program, true},
        {app + "Exec=/opt/klotterin/klo\"\"tterin #x\n", program, true},
        {app + "Exec=/opt/klotterin/klotterin\\s--quiet\n", program, true},
        {app + "Exec[de]=/elsewhere\nExec=/opt/klotterin/klotterin\n", program, true},
        {app + "Exec=/opt/klotterin/klotterin\nHidden=True\n", program, true},
        {app + "Exec=\"/opt/a\\\\\"b/klotterin\"\n", "/opt/a\"b/klotterin", true},
        // An escape the key file does not know keeps its backslash for the shell.
        {app + "Exec=\"/opt/a\\\"b/klotterin\"\n", "/opt/a\"b/klotterin", true},
        {app + "Exec=/opt/klo\\tterin/klotterin\n", "/opt/klotterin/klotterin", false},
        {"[Desktop Entry]\nName=K\nExec=/opt/klotterin/klotterin\n", program, false},
        {"[Desktop Entry]\nType=Application \nExec=/opt/klotterin/klotterin\n", program, false},
        {"[Desktop Entry]\nType=Link\nExec=/opt/klotterin/klotterin\n", program, false},
        {app + "Exec=/opt/klotterin/klotterin\nHidden = true \n", program, false},
        {app + "Exec=/opt/klotterin/klotterin\nHidden=1\n", program, false},
        {app + "Exec=/opt/klotterin/klotterin\nExec=/elsewhere\n", program, false},
        {app + "Exec=/opt/klotterin/klotterin\n[Desktop Entry]\nExec=/elsewhere\n", program, false},
        {"junk\n" + app + "Exec=/opt/klotterin/klotterin\n", program, false},
        {"\xef\xbb\xbf" + app + "Exec=/opt/klotterin/klotterin\n", program, false},
        {app + "Exec=/opt/klotterin/klotterin \"unclosed\n", program, false},
        {app + "Exec=#/opt/klotterin/klotterin\n", program, false},
        {app + "Exec=/opt/klotterin/klotterin;x\n", program, false},
        {app + "Exec=\"/opt/100%%/klotterin\"\n", "/opt/100%/klotterin", false},
        {app + "Exec=\"/opt/100%/klotterin\"\n", "/opt/100%/klotterin", false},
        {app + "Exec=\"/opt/\xe5/klotterin\"\n", "/opt/\xe5/klotterin", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopEntryStartsProgram(c.entry, c.program), c.starts) << c.entry;
    }
}

}  // namespace
