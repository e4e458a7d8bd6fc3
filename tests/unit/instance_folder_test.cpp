/*
 * Checks which klotterin folder is chosen from given facts, and the wording that says why a folder
 * is not private. The runtime folder wins if its path is absolute and its facts pass; next comes
 * an absolute cache home, then .cache under an absolute home, and without any of them there is no
 * folder. The facts are passed in as values, so the cases can describe other owners and modes
 * without making such folders.
 */
#include "app/instance_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr uint32_t USER = 1000;
// In order: it exists, it is a real folder and not a link, its owner's uid, its mode in octal.
constexpr FolderFacts PRIVATE{true, true, USER, 0700};

TEST(InstanceFolder, RuntimeFolderOnlyWhenItIsTheUsersOwnAndPrivate) {
    const FolderFacts shared{true, true, USER, 0755};
    const FolderFacts others{true, true, 0, 0700};
    const FolderFacts link{true, false, USER, 0777};
    // The whole mode has to equal 0700: group and others have no access here, yet the extra sticky
    // bit is enough for a refusal.
    const FolderFacts sticky{true, true, USER, 01700};
    struct Case {
        const char* runtimeDir;
        FolderFacts runtime;
        const char* cacheHome;
        const char* home;
        std::optional<std::string> folder;
    } cases[] = {
        {"/run/user/1000", PRIVATE, "", "/home/u", "/run/user/1000/klotterin"},
        {"/run/user/1000", PRIVATE, "/c", "/home/u", "/run/user/1000/klotterin"},
        {"/run/user/1000", shared, "", "/home/u", "/home/u/.cache/klotterin"},
        {"/run/user/1000", others, "", "/home/u", "/home/u/.cache/klotterin"},
        {"/run/user/1000", link, "", "/home/u", "/home/u/.cache/klotterin"},
        {"/run/user/1000", sticky, "", "/home/u", "/home/u/.cache/klotterin"},
        {"/run/user/1000", FolderFacts{}, "", "/home/u", "/home/u/.cache/klotterin"},
        // Relative paths are ignored, whatever is at them.
        {"run", PRIVATE, "", "/home/u", "/home/u/.cache/klotterin"},
        {"", PRIVATE, "/home/u/cache", "/home/u", "/home/u/cache/klotterin"},
        {"", PRIVATE, "cache", "/home/u", "/home/u/.cache/klotterin"},
        {"", PRIVATE, "", "home", std::nullopt},
        {"", PRIVATE, "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const InstanceFolderFacts facts{USER, c.runtimeDir, c.runtime, c.cacheHome, c.home};
        EXPECT_EQ(chooseInstanceFolder(facts), c.folder)
            << c.runtimeDir << " " << c.runtime.mode << " " << c.cacheHome << " " << c.home;
    }
}

TEST(InstanceFolder, SaysWhyAFolderIsNotPrivate) {
    struct Case {
        FolderFacts facts;
        // A mode stricter than 0700 is refused as well, as 0500 shows, and the text gives the mode
        // as four octal digits.
        const char* why;
    } cases[] = {
        {PRIVATE, ""},
        {FolderFacts{}, "/f does not exist"},
        {FolderFacts{true, false, USER, 0700}, "/f is not a folder (a link or a file is there)"},
        {FolderFacts{true, true, 65534, 0700}, "/f belongs to another user (uid 65534)"},
        {FolderFacts{true, true, USER, 0777}, "/f has mode 0777, not 0700"},
        {FolderFacts{true, true, USER, 0500}, "/f has mode 0500, not 0700"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whyNotPrivate("/f", c.facts, USER), c.why);
    }
}

}  // namespace
