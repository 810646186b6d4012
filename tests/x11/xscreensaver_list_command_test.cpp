// The two switches on real files in a folder of the test's own: the file is replaced, never
// written over, keeps its permissions, and is left alone when it cannot be edited; a symbolic
// link stays one; a save by another program while the command edits is never lost nor mixed.
#include "platform/x11/xscreensaver_list_command.h"
#include "platform/x11/xscreensaver_programs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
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
    ListChangeOutcome change(ListChange what,
                             const std::function<void(int)>& beforeLastCheck = {}) const {
        return changeXScreenSaverList(what, userFile, systemFile, beforeLastCheck);
    }
    // The names in the test's folder.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            found.insert(entry.path().lexically_relative(folder));
        }
        return found;
    }
    // Saves `bytes` as XScreenSaver's settings program does: into "<file>.tmp", renamed over it.
    static void saveAsXScreenSaver(const std::string& file, const std::string& bytes) {
        write(file + ".tmp", bytes);
        ASSERT_EQ(std::rename((file + ".tmp").c_str(), file.c_str()), 0);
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

// A ~/.xscreensaver kept in a dotfiles folder: every change, the file's removal too, goes to the
// file the link points at, and the link stays.
TEST_F(ListFile, ASymbolicLinkStaysAndEveryChangeGoesToItsTarget) {
    const std::string dotfiles = folder + "/dotfiles";
    fs::create_directory(dotfiles);
    struct Case {
        const char* name;
        std::string linkTo;
        std::optional<std::string> targetBytes; // none: the link points at nothing yet
    };
    const std::vector<Case> cases = {
        {"into another folder", dotfiles + "/xscreensaver",
         "mode: one\nprograms: \\\n  maze --root \\n\n"},
        {"relative", "dotfiles/xscreensaver", "programs: \\\n  maze --root \\n\n"},
        {"pointing at nothing", dotfiles + "/xscreensaver", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dotfiles + "/xscreensaver";
        fs::remove(target);
        fs::remove(userFile);
        if (c.targetBytes) {
            write(target, *c.targetBytes);
        }
        fs::create_symlink(c.linkTo, userFile);

        const ListChangeOutcome added = change(ListChange::Add);
        EXPECT_EQ(added.status, 0) << added.message;
        EXPECT_TRUE(fs::is_symlink(userFile));
        EXPECT_NE(read(target).find("kestrova --root"), std::string::npos);

        // Without a file of its own before, the remove finds no file needed: the target goes,
        // the link stays as it was.
        const ListChangeOutcome removed = change(ListChange::Remove);
        EXPECT_EQ(removed.status, 0) << removed.message;
        EXPECT_TRUE(fs::is_symlink(userFile));
        EXPECT_EQ(fs::read_symlink(userFile), c.linkTo);
        if (c.targetBytes) {
            EXPECT_EQ(read(target), *c.targetBytes);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        }
        EXPECT_EQ(names(),
                  (std::set<std::string>{".xscreensaver", "XScreenSaver", "dotfiles",
                                         c.targetBytes ? "dotfiles/xscreensaver" : "dotfiles"}));
    }
}

// Another program saves the file between the command's read and its rename, as the hook lets a
// test do at a known moment: the command starts again from that save, and gives up after a few.
TEST_F(ListFile, ASaveByAnotherProgramMeanwhileIsEditedAgainNeverLost) {
    const std::string first = "mode: one\nprograms: \\\n  maze --root \\n\n";
    const std::string theirs = "mode: random\nprograms: \\\n  maze --root \\n\n";
    struct Case {
        const char* name;
        ListChange what;
        std::string before;
        int savesBy;  // the other program saves in attempts 0 .. savesBy - 1
        bool inPlace; // writes into the file rather than renaming a new one over it
    };
    const std::string withKestrova = *addKestrova(first, std::nullopt).file;
    const std::string theirsWithKestrova = *addKestrova(theirs, std::nullopt).file;
    const std::vector<Case> cases = {
        {"add, one save renamed over it", ListChange::Add, first, 1, false},
        {"add, one save written into it", ListChange::Add, first, 1, true},
        {"remove, two saves", ListChange::Remove, withKestrova, 2, false},
        {"add, saves all the time", ListChange::Add, first, kListEditAttempts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(userFile, c.before);
        std::string saved;
        auto otherProgram = [&](int attempt) {
            if (attempt >= c.savesBy) {
                return;
            }
            // Each save differs from the last, also in size.
            saved = (c.what == ListChange::Add ? theirs : theirsWithKestrova) +
                    std::string(static_cast<size_t>(attempt), '\n');
            if (c.inPlace) {
                std::ofstream(userFile, std::ios::binary | std::ios::trunc) << saved;
            } else {
                saveAsXScreenSaver(userFile, saved);
            }
        };
        const ListChangeOutcome outcome = change(c.what, otherProgram);
        if (c.savesBy >= kListEditAttempts) {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_NE(outcome.message.find("another program changed it"), std::string::npos)
                << outcome.message;
            EXPECT_EQ(read(userFile), saved);
        } else {
            EXPECT_EQ(outcome.status, 0) << outcome.message;
            const std::optional<std::string> expected =
                c.what == ListChange::Add ? addKestrova(saved, std::nullopt).file
                                          : removeKestrova(saved, std::nullopt).file;
            EXPECT_EQ(read(userFile), expected.value_or("?"));
        }
        EXPECT_EQ(names(), (std::set<std::string>{".xscreensaver", "XScreenSaver"}));
    }
}

// XScreenSaver's settings program saving in a loop beside the command: whatever the timing, the
// file is always one whole save of either writer, and the other writer's temporary file is never
// the command's.
TEST_F(ListFile, AWriterSavingInALoopBesideTheCommandNeverGetsMixedBytes) {
    const std::vector<std::string> theirs = {
        "mode: one\nprograms: \\\n  maze --root \\n\n",
        "mode: random\ntimeout: 0:10:00\nprograms: \\\n  maze --root \\n\\\n"
        "  GL: superquadrics --root \\n\n" +
            std::string(20000, '#') + "\n"};
    std::set<std::string> whole(theirs.begin(), theirs.end());
    for (const std::string& t : theirs) {
        whole.insert(*addKestrova(t, std::nullopt).file);
    }
    write(userFile, theirs[0]);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (size_t i = 0; !stop.load(); ++i) {
            const std::string& bytes = theirs[i % theirs.size()];
            write(userFile + ".tmp", bytes);
            // A save whose temporary file was written over by someone else is a mixed one.
            if (read(userFile + ".tmp") != bytes) {
                write(userFile + ".mixed", "");
            }
            std::rename((userFile + ".tmp").c_str(), userFile.c_str());
        }
    });
    for (int i = 0; i < 40; ++i) {
        const ListChangeOutcome outcome = change(i % 2 == 0 ? ListChange::Add : ListChange::Remove);
        const std::string now = read(userFile);
        EXPECT_TRUE(whole.count(now) == 1) << outcome.message << "\n" << now.substr(0, 200);
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(fs::exists(userFile + ".mixed"));
    for (const std::string& name : names()) {
        EXPECT_EQ(name.find(".kestrova-"), std::string::npos) << name << " left behind";
    }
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
