// The real kestrova makes or changes no file where it should not: a command line that runs no
// saver (the usage text, a refused switch, the list commands with nothing to do) leaves the
// settings files alone, and a run in a home of another account (root with a user's HOME, or a
// user with root's) puts nothing of its own there. Each home is listed, owners, permissions, times
// and bytes, before and after.
#include <gtest/gtest.h>

#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr int kRefused = 255;
constexpr char kUserList[] = "mode: one\nprograms: \\\n  maze --root \\n\n";

// Every entry below `home` with what a change would show.
std::string listing(const std::string& home) {
    std::ostringstream out;
    std::vector<fs::path> entries = {home};
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        entries.push_back(entry.path());
    }
    for (const fs::path& path : entries) {
        struct stat info {};
        lstat(path.c_str(), &info);
        out << path.lexically_relative(home).string() << " " << info.st_uid << ":" << info.st_gid
            << " " << std::oct << (info.st_mode & 07777) << std::dec << " " << info.st_size << " "
            << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec << " " << info.st_ino;
        if (S_ISREG(info.st_mode)) {
            out << " [" << readWholeFile(path) << "]";
        }
        out << "\n";
    }
    return out.str();
}

class CommandLineFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char folderTemplate[] = "/tmp/kestrova-command-files-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        base = folderTemplate;
        chmod(base.c_str(), 0755); // the other account passes through to its home
    }
    void TearDown() override { fs::remove_all(base); }

    // A home with a list of the user's own and a settings file, all owned by `owner`, with the
    // permissions `mode`.
    std::string makeHome(const std::string& name, uid_t owner, fs::perms mode) const {
        const std::string home = base + "/" + name;
        fs::create_directories(home + "/.config/Tavrenith");
        std::ofstream(home + "/.xscreensaver") << kUserList;
        std::ofstream(home + "/.config/Tavrenith/Kestrova.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
               "\"UCS\"=dword:00000007\n";
        for (const auto& entry : fs::recursive_directory_iterator(home)) {
            EXPECT_EQ(lchown(entry.path().c_str(), owner, owner), 0);
            fs::permissions(entry.path(), mode);
        }
        EXPECT_EQ(chown(home.c_str(), owner, owner), 0);
        fs::permissions(home, mode);
        return home;
    }

    struct Run {
        int status = -1;
        std::string said;
    };
    // kestrova with `args`, HOME at `home`, no display, as root or as nobody.
    Run kestrova(const std::vector<std::string>& args, const std::string& home, bool asNobody,
                 const std::vector<std::string>& extraEnvironment = {}) const {
        std::vector<std::string> argv = {KESTROVA_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        if (asNobody) {
            argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(kNobody),
                                       "--regid=" + std::to_string(kNobody), "--clear-groups"});
        }
        std::vector<std::string> environment = {
            "HOME=" + home, "XDG_CONFIG_HOME=", "DISPLAY=",
            "SUDO_USER=",   "DOAS_USER=",       "XDG_RUNTIME_DIR=" + base};
        // First, so that they win over the settings above (the first of a name is the one read).
        environment.insert(environment.begin(), extraEnvironment.begin(), extraEnvironment.end());
        ChildProcess program;
        const std::string said = base + "/said";
        fs::remove(said);
        if (!program.start(argv, environment, said, said)) {
            return {};
        }
        Run run;
        run.status = program.waitExit(10000).value_or(-2);
        run.said = readWholeFile(said);
        return run;
    }

    std::string base;
};

TEST_F(CommandLineFiles, NothingIsMadeOrChangedInAHomeOfAnotherAccount) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to own files of two accounts";
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool asNobody;
        int status;
        const char* said;
    };
    // Root with nobody's home (sudo -E), and nobody with root's home that anyone could write to.
    const std::vector<Case> cases = {
        {"usage", {"--help"}, false, 0, "Usage"},
        {"unknown switch", {"--bogus"}, false, kRefused, ""},
        {"add", {"--xscreensaver-add"}, false, 1, "belongs to the account nobody"},
        {"remove", {"--xscreensaver-remove"}, false, 1, "belongs to the account nobody"},
        {"the saver", {"--root"}, false, 1, "XOpenDisplay"},
        {"idle on", {"--idle", "5"}, false, 1, "belongs to the account nobody"},
        {"idle off", {"--idle", "off"}, false, 1, "belongs to the account nobody"},
        {"add as nobody", {"--xscreensaver-add"}, true, 1, "belongs to the account root"},
        {"idle on as nobody", {"--idle", "5"}, true, 1, "belongs to the account root"},
        {"the saver as nobody", {"--root"}, true, 1, "XOpenDisplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::perms open = fs::perms::all; // even writable for everyone, it stays its owner's
        for (bool withConfig : {true, false}) {
            SCOPED_TRACE(withConfig ? "with ~/.config" : "without ~/.config");
            const std::string home =
                makeHome(c.name, c.asNobody ? 0 : kNobody, c.asNobody ? open : fs::perms(0755));
            if (!withConfig) {
                fs::remove_all(home + "/.config");
            }
            const std::string before = listing(home);
            const Run run = kestrova(c.args, home, c.asNobody);
            EXPECT_EQ(run.status, c.status) << run.said;
            EXPECT_NE(run.said.find(c.said), std::string::npos) << run.said;
            EXPECT_EQ(listing(home), before);
            fs::remove_all(home);
        }
    }
}

TEST_F(CommandLineFiles, PlainSudoIsToldTheListAndTheIdleWatcherAreTheUsersOwnAndNothingChanges) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    const std::string home = makeHome("root-home", 0, fs::perms(0700));
    fs::remove(home + "/.xscreensaver");
    const std::string before = listing(home);
    for (const char* variable : {"SUDO_USER=nobody", "DOAS_USER=nobody"}) {
        SCOPED_TRACE(variable);
        const std::vector<std::vector<std::string>> changes = {
            {"--xscreensaver-add"}, {"--xscreensaver-remove"}, {"--idle", "5"}, {"--idle", "off"}};
        for (const std::vector<std::string>& change : changes) {
            const Run run = kestrova(change, home, false, {variable});
            EXPECT_EQ(run.status, 1) << run.said;
            EXPECT_NE(run.said.find("meant for your own account: run it as nobody, without sudo"),
                      std::string::npos)
                << run.said;
            EXPECT_EQ(listing(home), before);
        }
    }
}

// In a home of its own, only a run of the saver writes the settings back (the values it read,
// the missing ones with their defaults); everything else leaves no file behind.
TEST_F(CommandLineFiles, OnlyARunOfTheSaverWritesTheSettingsBack) {
    const std::string home = base + "/own";
    fs::create_directory(home);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    };
    const std::vector<Case> cases = {
        {"usage", {"--help"}, 0},
        {"usage among run switches", {"--no-fast-codec", "-h", "/s"}, 0},
        {"unknown switch", {"--bogus"}, kRefused},
        {"password", {"/a"}, kRefused},
        {"text scale out of range", {"--text-scale", "9", "/s"}, kRefused},
        {"remove without a list", {"--xscreensaver-remove"}, 0},
        {"idle out of range", {"--idle", "121"}, 1},
        {"idle without minutes", {"--idle"}, 1},
        {"idle off when it was not on", {"--idle", "off"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = kestrova(c.args, home, false);
        EXPECT_EQ(run.status, c.status) << run.said;
        EXPECT_TRUE(fs::is_empty(home)) << listing(home);
    }
    // Real runs, a host switch among them: no display here, so each ends after the settings load.
    const std::vector<std::vector<std::string>> runs = {{"--root"}, {"--x11", "/s"}};
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.back());
        fs::remove_all(home);
        fs::create_directory(home);
        const Run saver = kestrova(args, home, false);
        EXPECT_EQ(saver.status, 1) << saver.said;
        const std::string settings = readWholeFile(home + "/.config/Tavrenith/Kestrova.reg");
        EXPECT_NE(settings.find("\"ShowTextOverlays\"=dword:00000001"), std::string::npos)
            << settings;
    }
}

} // namespace
