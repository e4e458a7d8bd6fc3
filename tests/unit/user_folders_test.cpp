#include "persist/user_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A relative value would name a folder below whatever the working directory is: the rules
// say to ignore it, as an unset or empty one.
TEST(UserFolders, OnlyAnAbsoluteValueNamesTheFolder) {
    const struct {
        const char* value;
        const char* home;
        std::optional<std::string> folder;
    } cases[] = {
        {"/srv/data", "/home/a", "/srv/data"},
        {"/", "/home/a", "/"},
        {nullptr, "/home/a", "/home/a/.local/share"},
        {"", "/home/a", "/home/a/.local/share"},
        {"data", "/home/a", "/home/a/.local/share"},
        {"./data", "/home/a", "/home/a/.local/share"},
        {"~/data", "/home/a", "/home/a/.local/share"},
        {"data", nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
        {"/srv/data", nullptr, "/srv/data"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xdgBaseFolder(c.value, c.home, "/.local/share"), c.folder)
            << (c.value ? c.value : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    EXPECT_EQ(xdgBaseValue("run/user/1000"), std::nullopt);
    EXPECT_EQ(xdgBaseValue("/run/user/1000"), "/run/user/1000");
}

}  // namespace
