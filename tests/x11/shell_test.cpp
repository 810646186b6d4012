// Opening things with the user's default program: a stand-in xdg-open on PATH records the
// argument vector it was started with.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Children of this process that have not been reaped yet (zombies included).
int unreapedChildren() {
    int count = 0;
    const std::string self = std::to_string(getpid());
    // Counts direct children only, by the parent id in each process's stat file. A child that has
    // exited but was not waited for still has its /proc entry, so it is counted too.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries with no stat file to read, and processes that ended since the folder was listed,
        // are passed over.
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (comm) state ppid ...
        const size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // The name in parentheses may itself hold spaces or ')', so the fields are read from
        // behind the last one: "42 (a) b) Z 7" leaves "Z 7", which gives state Z and parent 7.
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        std::string parent;
        rest >> state >> parent;
        count += parent == self ? 1 : 0;
    }
    return count;
}

class OpenWithShell : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kestrova-shell-" + std::to_string(getpid()));
        fs::create_directories(folder);
        record = folder / "arguments";
        const fs::path opener = folder / "xdg-open";
        // The script writes to a ".part" file and renames it at the end, so the record appears
        // under its own name only when complete. arguments() relies on this, as it reads as soon
        // as the file exists.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                              << record.string() << ".part\"\nmv \"" << record.string()
                              << ".part\" \"" << record.string() << "\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        oldPath = std::getenv("PATH");
        setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(folder);
    }
    // What the stand-in received, one argument a line; empty when it did not run in time.
    std::string arguments() {
        // Waits 500 times 10 ms, about 5 seconds, at most.
        for (int i = 0; i < 500 && !fs::exists(record); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        // Without the removal, the next call would find this record and return the old arguments
        // at once.
        fs::remove(record);
        return text.str();
    }

    fs::path folder;
    fs::path record;
    std::string oldPath;
};

TEST_F(OpenWithShell, PassesTheTargetAsOneArgumentUntouched) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"http://www.tavrenith.example/", "http://www.tavrenith.example/\n"},
        {"mailto:someone@tavrenith.example", "mailto:someone@tavrenith.example\n"},
        {"/opt/Kestrova Folder/help.htm", "/opt/Kestrova Folder/help.htm\n"},
        {"a; touch pwned $(id) `id` | x", "a; touch pwned $(id) `id` | x\n"},
        // A leading '-' would be read as an option: it names a file in the current folder.
        {"--help", "./--help\n"},
    };
    for (const auto& [target, expected] : cases) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(platformOpenWithShell(target));
        EXPECT_EQ(arguments(), expected);
    }
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST_F(OpenWithShell, LeavesNoFinishedChildBehind) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(platformOpenWithShell("http://www.tavrenith.example/"));
        arguments();
    }
    bool reaped = false;
    for (int i = 0; i < 500 && !reaped; ++i) {
        reaped = unreapedChildren() == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(reaped);
}

TEST_F(OpenWithShell, ReportsWhenNothingCanBeStarted) {
    setenv("PATH", folder.string().c_str(), 1);
    fs::remove(folder / "xdg-open");
    EXPECT_FALSE(platformOpenWithShell("http://www.tavrenith.example/"));
    EXPECT_FALSE(platformOpenWithShell(""));
}

TEST(ProgramPath, IsTheRunningProgramAndItsFolderBecomesCurrent) {
    std::string path;
    ASSERT_TRUE(platformProgramFilePath(path));
    EXPECT_EQ(fs::path(path), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(platformPathSeparator(), '/');
    const fs::path before = fs::current_path();
    ASSERT_TRUE(platformSetCurrentDirectory(fs::path(path).parent_path().c_str()));
    EXPECT_EQ(fs::current_path(), fs::path(path).parent_path());
    EXPECT_FALSE(platformSetCurrentDirectory("/no/such/folder"));
    // The current folder belongs to the whole process, so it is restored for the tests that run
    // later.
    fs::current_path(before);
}

} // namespace
