// The Debian package unpacked into a folder of its own and used as a user would, under the real
// XScreenSaver daemon on Xvfb: while the daemon runs, `kestrova --xscreensaver-add` (the link on
// PATH) joins its list; the daemon reads the changed file and runs the packaged kestrova when
// asked for it by its place in the list; `--xscreensaver-remove` gives back the file's bytes.
#include <gtest/gtest.h>

#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kStartBound = 30000; // ms from the request to frames on the screen, under load
constexpr int kEndBound = 10000;
constexpr int kStarsSeen = 20;

// As xscreensaver-settings writes it, with two hacks of the user's own: Kestrova becomes the third.
constexpr char kUserFile[] = "# XScreenSaver Preferences File\n"
                             "mode:\t\tone\n"
                             "selected:\t0\n"
                             "timeout:\t0:30:00\n"
                             "lock:\t\tFalse\n"
                             "fade:\t\tFalse\n"
                             "unfade:\t\tFalse\n"
                             "splash:\t\tFalse\n"
                             "programs:\t\t\t\t\t\t\t\t      \\\n"
                             "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                             "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                             "\n"
                             "\n"
                             "pointerHysteresis:\t10\n";
constexpr int kKestrovaPlace = 3; // counted from 1, as xscreensaver-command -select counts

class PackageUnderXScreenSaver : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        root = x.folder() + "/root";
        home = x.folder() + "/home";
        const std::string package = packagePath();
        ASSERT_FALSE(package.empty()) << "no package in " << KESTROVA_PACKAGE_FOLDER;
        ASSERT_EQ(x.run({"dpkg-deb", "-x", package, root}), 0);
        program = root + "/usr/libexec/xscreensaver/kestrova";
        ASSERT_TRUE(fs::exists(program));

        fs::create_directories(home + "/.config/Tavrenith");
        std::ofstream(home + "/.xscreensaver", std::ios::binary) << kUserFile;
        // Written long ago: the daemon tells a change by the file's time in seconds.
        fs::last_write_time(home + "/.xscreensaver",
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        // The scene from the first frame (IPResFailures 947), without the connection log.
        std::ofstream(home + "/.config/Tavrenith/Kestrova.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
               "\"IPResFailures\"=dword:000003b3\n";
        ASSERT_TRUE(handToDaemonUser(x, home));
    }
    void TearDown() override { stopDaemon(x, daemon, userEnvironment()); }

    static std::string packagePath() {
        for (const auto& entry : fs::directory_iterator(KESTROVA_PACKAGE_FOLDER)) {
            if (entry.path().extension() == ".deb") {
                return entry.path();
            }
        }
        return {};
    }

    // The packaged programs come first on PATH, as they would from /usr/bin once installed.
    std::vector<std::string> userEnvironment() const {
        return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_RUNTIME_DIR=" + home,
                "XSCREENSAVER_WINDOW=",
                "PATH=" + root + "/usr/bin:" + root +
                    "/usr/libexec/xscreensaver:" + std::getenv("PATH")};
    }
    int asUser(const std::vector<std::string>& argv, std::string* output = nullptr) {
        return runAsDaemonUser(x, argv, userEnvironment(), output);
    }
    int packagedKestrovas() const { return runningProcessesOf(program); }

    // The daemon puts its own hack folder first on PATH, so "kestrova --root" would run an
    // installed kestrova, if there is one, instead of the unpacked one: the line the switch wrote
    // names the unpacked program by its path, as a user may write it too.
    void pointTheListAtTheUnpackedProgram() {
        const std::string file = home + "/.xscreensaver";
        std::string text = readWholeFile(file);
        const std::string line = "\tkestrova --root";
        const auto at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, line.size(), "\t" + program + " --root");
        const auto written = fs::last_write_time(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        // Seconds later than the switch's write, which the daemon may have read already.
        fs::last_write_time(file, written + std::chrono::seconds(2));
    }

    XSession x;
    std::string root;
    std::string home;
    std::string program;
    ChildProcess daemon;
};

TEST_F(PackageUnderXScreenSaver, AddedWhileTheDaemonRunsKestrovaIsSelectedDrawsEndsAndIsRemoved) {
    ASSERT_TRUE(startDaemon(x, daemon, userEnvironment())) << daemonLog(x);

    std::string said;
    ASSERT_EQ(asUser({"kestrova", "--xscreensaver-add"}, &said), 0) << said;
    EXPECT_NE(said.find("now in XScreenSaver's list"), std::string::npos) << said;
    ASSERT_EQ(asUser({"kestrova", "--xscreensaver-add"}, &said), 0) << said;
    EXPECT_NE(said.find("already"), std::string::npos) << said;
    pointTheListAtTheUnpackedProgram();

    const Window screen = DefaultRootWindow(x.display());
    EXPECT_LE(x.litPixels(screen), kStarsSeen);
    ASSERT_EQ(asUser({"xscreensaver-command", "-select", std::to_string(kKestrovaPlace)}), 0);
    ASSERT_TRUE(eventually(
        [&] { return packagedKestrovas() == 1 && x.litPixels(screen) > kStarsSeen; }, kStartBound))
        << packagedKestrovas() << " running, " << x.litPixels(screen) << " lit\n"
        << daemonLog(x);

    ASSERT_EQ(asUser({"xscreensaver-command", "-deactivate"}), 0);
    EXPECT_TRUE(eventually([&] { return packagedKestrovas() == 0; }, kEndBound)) << daemonLog(x);

    ASSERT_EQ(asUser({"kestrova", "--xscreensaver-remove"}, &said), 0) << said;
    EXPECT_EQ(readWholeFile(home + "/.xscreensaver"), kUserFile);
    const std::string log = daemonLog(x);
    EXPECT_NE(log.find("kestrova --root"), std::string::npos) << log;
    EXPECT_EQ(log.find("crashed"), std::string::npos) << log;
    EXPECT_EQ(log.find("abnormally"), std::string::npos) << log;
}

} // namespace
