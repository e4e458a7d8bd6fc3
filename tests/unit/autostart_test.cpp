#include "app/autostart.h"

#include <gtest/gtest.h>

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

}  // namespace
