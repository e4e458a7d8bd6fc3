#include "persist/file_access.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#endif

namespace fs = std::filesystem;

namespace {

class FileAccess : public ::testing::Test {
protected:
    TempFolder root{"klotterin-file-access-"};
};

// The new file takes the permissions of the file it replaces; a file made read-only is left
// as it is, and the refusal says why.
TEST_F(FileAccess, AReplaceKeepsThePermissionsAndLeavesAReadOnlyFile) {
    using fs::perms;
    const struct {
        perms before;
        bool replaced;
    } cases[] = {
        // All Windows keeps: the read-only attribute or not.
        {perms::owner_read | perms::owner_write | perms::group_read | perms::group_write |
             perms::others_read | perms::others_write,
         true},
        {perms::owner_read | perms::group_read | perms::others_read, false},
#ifndef _WIN32
        {perms::owner_read | perms::owner_write, true},
        {perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, true},
        {perms::owner_read | perms::owner_write | perms::group_read | perms::group_write, true},
        {perms::owner_read, false},
#endif
    };
    const fs::path file = root / "scene.klot";
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        fs::remove(file);
        writeBytes(file, "old");
        fs::permissions(file, c.before);
        std::error_code error;
        EXPECT_EQ(replaceFile(file, "new", error), c.replaced);
        EXPECT_EQ(isReadOnlyRefusal(error), !c.replaced) << error.message();
        EXPECT_EQ(readBytes(file), c.replaced ? "new" : "old");
        EXPECT_EQ(fs::status(file).permissions(), c.before);
        EXPECT_FALSE(fs::exists(temporaryFor(file)));
        fs::permissions(file, perms::owner_all);
    }
}

// Something the program did not make at the temporary's name is never written to nor taken
// away: the next name serves, and the one made is gone after the replace.
TEST_F(FileAccess, ATakenTemporaryNameIsPassedOver) {
    const fs::path file = root / "scene.klot";
    const fs::path second = nameBeside(file, ".tmp", 2);
    writeBytes(file, "old");
    // A folder is what no remove of a leftover file takes away.
    fs::create_directories(temporaryFor(file) / "inside");
    std::error_code error;
    ASSERT_TRUE(replaceFile(file, "new", error)) << error.message();
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_TRUE(fs::is_directory(temporaryFor(file) / "inside"));
    EXPECT_FALSE(fs::exists(second));

    writeBytes(second, "not the program's");
    fs::permissions(second, fs::perms::owner_read);
    ASSERT_TRUE(replaceFile(file, "newer", error)) << error.message();
    EXPECT_EQ(readBytes(file), "newer");
    EXPECT_EQ(readBytes(second), "not the program's");
    EXPECT_FALSE(fs::exists(nameBeside(file, ".tmp", 3)));
}

TEST_F(FileAccess, ACopyNeverGoesOverWhatIsThere) {
    const fs::path from = root / "scene.klot";
    const fs::path to = root / "scene.klot.damaged";
    writeBytes(from, "damaged");
    writeBytes(to, "an earlier copy");
    std::error_code error;
    EXPECT_FALSE(copyWhole(from, to, error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(readBytes(to), "an earlier copy");
}

#ifndef _WIN32
constexpr uid_t NOBODY = 65534;
constexpr uid_t OTHER_USER = 65533;

// Runs work in a child as the user, and gives whether it exited with 0.
bool ranAs(uid_t user, const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(setgid(user) == 0 && setuid(user) == 0 && work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A user's file in a folder of the user's own, and a shared folder beside it that another
// user plants links in.
class SharedFolder : public FileAccess {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "a second user needs root";
        }
        fs::permissions(root, fs::perms::all);
        fs::create_directory(home);
        writeBytes(precious, "the user's own");
        ASSERT_EQ(chown(home.c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(chown(precious.c_str(), NOBODY, NOBODY), 0);
    }
    void makeShared(fs::perms mode) {
        fs::create_directory(shared);
        fs::permissions(shared, mode);
    }

    fs::path home = root / "home";
    fs::path precious = home / "precious";
    fs::path shared = root / "shared";
    fs::path file = shared / "scene.klot";
};

// In a sticky folder the user cannot remove another's link: each name the program writes
// first, a link there to the user's own file, is passed over and the file stays as it was.
TEST_F(SharedFolder, AStickyFolderLinkIsNeverWrittenThrough) {
    makeShared(fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink(precious, temporaryFor(file));
    fs::create_symlink(precious, nameBeside(file, ".damaged", 1));
    writeBytes(file, "old");
    ASSERT_EQ(chown(file.c_str(), NOBODY, NOBODY), 0);

    EXPECT_TRUE(ranAs(NOBODY, [&] {
        std::error_code error;
        return replaceFile(file, "new", error) &&
               copyWhole(file, nameBeside(file, ".damaged", 2), error) &&
               !copyWhole(file, nameBeside(file, ".damaged", 1), error);
    }));
    EXPECT_EQ(readBytes(precious), "the user's own");
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_EQ(readBytes(nameBeside(file, ".damaged", 2)), "new");
    EXPECT_TRUE(fs::is_symlink(temporaryFor(file)));
}

// Another user plants a link at the name while the user works in the folder, as long as the
// work lasts.
class Planter {
public:
    Planter(const fs::path& target, const fs::path& at, bool toggles) {
        pid_ = fork();
        if (pid_ == 0) {
            if (setgid(OTHER_USER) != 0 || setuid(OTHER_USER) != 0) {
                _exit(1);
            }
            for (;;) {
                symlink(target.c_str(), at.c_str());
                if (toggles) {
                    unlink(at.c_str());
                }
            }
        }
    }
    ~Planter() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Planter(const Planter&) = delete;
    Planter& operator=(const Planter&) = delete;

private:
    pid_t pid_ = -1;
};

// In a folder anyone may write to, the link is planted again and again at the temporary's
// name while the user saves, or comes and goes at the copy's name while the user keeps
// copies: nothing is ever written through it, and every save is made.
TEST_F(SharedFolder, ALinkPlantedAgainAndAgainIsNeverWrittenThrough) {
    makeShared(fs::perms::all);
    writeBytes(file, "old");
    ASSERT_EQ(chown(file.c_str(), NOBODY, NOBODY), 0);
    const auto save = [&](int i) {
        std::error_code error;
        return replaceFile(file, "save " + std::to_string(i), error);
    };
    // The planter may take a copy away again, so one need not be made.
    const auto keepCopy = [&](int) {
        std::error_code error;
        const auto copy = [&](const fs::path& name, std::error_code& taken) {
            copyWhole(file, name, taken);
        };
        if (const auto kept = takeNameBeside(file, ".damaged", copy, error)) {
            fs::remove(*kept, error);
        }
        return true;
    };
    const struct {
        const char* name;
        fs::path at;
        bool toggles;
        std::function<bool(int)> work;
    } cases[] = {
        {"saves", temporaryFor(file), false, save},
        {"copies", nameBeside(file, ".damaged", 1), true, keepCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Planter planter(precious, c.at, c.toggles);
        EXPECT_TRUE(ranAs(NOBODY, [&] {
            for (int i = 0; i < 300; ++i) {
                if (!c.work(i)) {
                    return false;
                }
            }
            return true;
        }));
        EXPECT_EQ(readBytes(precious), "the user's own");
    }
}
#endif

}  // namespace
