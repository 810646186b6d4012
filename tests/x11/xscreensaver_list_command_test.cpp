// The two switches on real files in a folder of the test's own: the file is replaced, never
// written over, keeps its permissions, and is left alone when it cannot be edited.
#include "platform/x11/xscreensaver_list_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr char kSystemList[] =
    "*programs: \\\n  maze --root \\n\\\n  GL: superquadrics --root \\n\n";

class ListFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char folderTemplate[] = "/tmp/kestrova-xscreensaver-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        userFile = folder + "/.xscreensaver";
        systemFile = folder + "/XScreenSaver";
        write(systemFile, kSystemList);
    }
    void TearDown() override { fs::remove_all(folder); }

    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    ListChangeOutcome change(ListChange what) const {
        return changeXScreenSaverList(what, userFile, systemFile);
    }

    std::string folder;
    std::string userFile;
    std::string systemFile;
};

TEST_F(ListFile, TheFileIsReplacedWithItsPermissionsAndTheOldContentStaysWithOldReaders) {
    const std::string original = "mode: one\nprograms: \\\n  maze --root \\n\n";
    write(userFile, original);
    ASSERT_EQ(chmod(userFile.c_str(), 0600), 0);
    // A second name for the old file: a reader that has it open keeps the old bytes.
    const std::string oldFile = folder + "/old";
    ASSERT_EQ(link(userFile.c_str(), oldFile.c_str()), 0);

    const ListChangeOutcome added = change(ListChange::Add);
    EXPECT_EQ(added.status, 0) << added.message;
    EXPECT_NE(added.message.find("xscreensaver-settings"), std::string::npos) << added.message;
    EXPECT_NE(read(userFile).find("kestrova --root"), std::string::npos);
    EXPECT_EQ(read(oldFile), original);
    EXPECT_EQ(fs::status(userFile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(userFile + ".tmp"));

    EXPECT_EQ(change(ListChange::Add).status, 0);
    EXPECT_EQ(change(ListChange::Remove).status, 0);
    EXPECT_EQ(read(userFile), original);
}

TEST_F(ListFile, WithoutAFileAddStartsFromTheSystemListAndRemoveTakesTheFileAwayAgain) {
    const ListChangeOutcome removedNothing = change(ListChange::Remove);
    EXPECT_EQ(removedNothing.status, 0);
    EXPECT_FALSE(fs::exists(userFile));

    ASSERT_EQ(change(ListChange::Add).status, 0);
    const std::string added = read(userFile);
    EXPECT_EQ(added.rfind("programs: \\\n  maze --root \\n\\\n  GL: superquadrics --root \\n", 0),
              0u)
        << added;
    EXPECT_NE(added.find("kestrova --root"), std::string::npos);

    EXPECT_EQ(change(ListChange::Remove).status, 0);
    EXPECT_FALSE(fs::exists(userFile));
}

TEST_F(ListFile, AFileThatCannotBeEditedIsLeftUntouchedWithAMessageAndAFailure) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* messageHas;
    };
    const std::vector<Case> cases = {
        {"binary", std::string("programs: maze\0\x01\x02", 17), "not a text file"},
        {"not settings", "#!/bin/sh\nxscreensaver -nosplash\n", "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(userFile, c.bytes);
        for (ListChange what : {ListChange::Add, ListChange::Remove}) {
            const ListChangeOutcome outcome = change(what);
            EXPECT_EQ(outcome.status, 1);
            EXPECT_NE(outcome.message.find(userFile + " is left as it is"), std::string::npos)
                << outcome.message;
            EXPECT_NE(outcome.message.find(c.messageHas), std::string::npos) << outcome.message;
            EXPECT_EQ(read(userFile), c.bytes);
        }
    }
}

TEST_F(ListFile, NoFileIsMadeWhenThereIsNoListToStartFrom) {
    fs::remove(systemFile);
    const ListChangeOutcome outcome = change(ListChange::Add);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.message.find("is XScreenSaver installed?"), std::string::npos)
        << outcome.message;
    EXPECT_FALSE(fs::exists(userFile));
}

// The list Debian's XScreenSaver really ships, where it is installed.
TEST_F(ListFile, TheInstalledSystemListIsKeptWholeWithKestrovaAtItsEnd) {
    const std::string installed = "/etc/X11/app-defaults/XScreenSaver";
    if (!fs::exists(installed)) {
        GTEST_SKIP() << "XScreenSaver is not installed";
    }
    ASSERT_EQ(changeXScreenSaverList(ListChange::Add, userFile, installed).status, 0);
    const std::string added = read(userFile);
    const std::string system = read(installed);
    const size_t listStart = system.find("*programs:");
    ASSERT_NE(listStart, std::string::npos);
    const size_t listEnd = system.find("\\n\n", listStart);
    // Every byte of the system's list, then Kestrova's line.
    EXPECT_EQ(added.substr(0, listEnd - listStart - 1),
              system.substr(listStart + 1, listEnd - listStart - 1));
    EXPECT_NE(added.find("kestrova --root", listEnd - listStart), std::string::npos);
    EXPECT_EQ(changeXScreenSaverList(ListChange::Remove, userFile, installed).status, 0);
    EXPECT_FALSE(fs::exists(userFile));
}

} // namespace
