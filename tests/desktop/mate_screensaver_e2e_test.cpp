// MATE's screen saver daemon lists the installed desktop entry, runs the installed kestrova in its
// window with the user's settings, and stops it when the pointer moves.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kStarsSeen = 20;  // lit pixels that mean the star field is on screen
constexpr int kQuickly = 20000; // ms for a start under a loaded machine
// IPResFailures 947: the scene from the first frame, without the connection log before it. Only a
// saver that read this settings file shows stars in the middle of the screen this early.
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";
// Where the installed saver lives: one of the folders MATE's daemon takes programs from.
constexpr char kHackFolder[] = "/usr/libexec/xscreensaver";

// The window a running saver of this program file was handed in XSCREENSAVER_WINDOW, or None.
Window windowHandedTo(const std::string& program) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code failed;
        if (std::filesystem::read_symlink(entry.path() / "exe", failed) != program) {
            continue;
        }
        std::istringstream variables(readWholeFile(entry.path() / "environ"));
        std::string variable;
        while (std::getline(variables, variable, '\0')) {
            if (variable.rfind("XSCREENSAVER_WINDOW=", 0) == 0) {
                return std::stoul(variable.substr(std::strlen("XSCREENSAVER_WINDOW=")), nullptr, 0);
            }
        }
    }
    return None;
}

class MateScreenSaver : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "the installed hack folder is mounted privately, which needs root";
        }
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        // Installed as the package installs it, into a folder of the test's own.
        ChildProcess install;
        ASSERT_TRUE(install.start(
            {KESTROVA_CMAKE, "--install", KESTROVA_BUILD_DIR, "--prefix", "/usr"},
            {"DESTDIR=" + stage()}, x.folder() + "/install.log", x.folder() + "/install.out"));
        ASSERT_EQ(install.waitExit(60000), 0) << readWholeFile(x.folder() + "/install.log");
    }
    void TearDown() override {
        if (daemon.running()) {
            command({"--exit"});
            if (!daemon.waitExit(3000)) {
                daemon.signal(SIGKILL);
            }
        }
    }

    std::string stage() const { return x.folder() + "/stage"; }
    // The daemon hands its hacks HOME but not XDG_CONFIG_HOME: the saver's settings are read from
    // the home folder's.
    std::string home() const { return x.folder() + "/home"; }
    void writeSettings(const std::string& valueLines) const {
        std::filesystem::create_directories(home() + "/.config/Tavrenith");
        std::ofstream(home() + "/.config/Tavrenith/Kestrova.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
            << valueLines;
    }
    std::string stagedProgram() const { return stage() + kHackFolder + "/kestrova"; }
    std::string busAddressFile() const { return x.folder() + "/bus-address"; }
    std::vector<std::string> environment() const {
        return x.environment({"HOME=" + home(), "GSETTINGS_BACKEND=keyfile",
                              "XDG_CURRENT_DESKTOP=MATE",
                              "XDG_DATA_DIRS=" + stage() + "/usr/share:/usr/share",
                              "DBUS_SESSION_BUS_ADDRESS=" + busAddress()});
    }
    std::string busAddress() const {
        std::string address = readWholeFile(busAddressFile());
        return address.substr(0, address.find('\n'));
    }
    int run(const std::vector<std::string>& argv, std::string* output = nullptr) {
        ChildProcess tool;
        const std::string printed = x.folder() + "/tool.out";
        if (!tool.start(argv, environment(), x.folder() + "/tool.err", printed)) {
            return -1;
        }
        const int status = tool.waitExit(10000).value_or(-2);
        if (output != nullptr) {
            *output = readWholeFile(printed);
        }
        return status;
    }
    int command(const std::vector<std::string>& switches, std::string* output = nullptr) {
        std::vector<std::string> argv = {"mate-screensaver-command"};
        argv.insert(argv.end(), switches.begin(), switches.end());
        return run(argv, output);
    }
    int setting(const std::string& key, const std::string& value) {
        return run({"gsettings", "set", "org.mate.screensaver", key, value});
    }
    // Starts `argv` on a session bus of its own, in a mount namespace where the staged hack folder
    // stands in the system's: no file outside the test's folder is touched. The bus address and
    // the program's process id go to `started`.
    bool startWithTheStagedHackFolder(ChildProcess& child, const std::vector<std::string>& argv,
                                      const std::string& started, const std::string& logName) {
        const std::string script = "mount --bind \"$1\" " + std::string(kHackFolder) +
                                   " && shift && exec dbus-run-session -- sh -c "
                                   "'printf \"%s\\n%s\\n\" \"$DBUS_SESSION_BUS_ADDRESS\" $$ "
                                   ">\"$0\" && exec \"$@\"' \"$@\"";
        std::vector<std::string> command = {
            "unshare", "--mount", "--propagation",       "private", "--", "sh", "-c",
            script,    "sh",      stage() + kHackFolder, started};
        command.insert(command.end(), argv.begin(), argv.end());
        return child.start(command, environment(), x.folder() + "/" + logName + ".err",
                           x.folder() + "/" + logName + ".out");
    }
    bool startDaemon() {
        return startWithTheStagedHackFolder(daemon, {"mate-screensaver", "--no-daemon", "--debug"},
                                            busAddressFile(), "mate-screensaver") &&
               eventually([&] { return !busAddress().empty() && command({"--query"}) == 0; },
                          kQuickly);
    }
    std::string daemonOutput() const {
        return readWholeFile(x.folder() + "/mate-screensaver.err") +
               readWholeFile(x.folder() + "/mate-screensaver.out");
    }
    int saversRunning() {
        return runningProcessesOf(std::string(kHackFolder) + "/kestrova") +
               runningProcessesOf(stagedProgram());
    }

    XSession x{std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"};
    ChildProcess daemon;
};

TEST_F(MateScreenSaver, ChosenByItsEntryItDrawsWithItsSettingsAndEndsWhenThePointerMoves) {
    const std::string entry = stage() + "/usr/share/applications/screensavers/kestrova.desktop";
    ASSERT_TRUE(std::filesystem::exists(entry));
    writeSettings(kSceneAtOnce);
    ASSERT_EQ(setting("mode", "single"), 0);
    ASSERT_EQ(setting("themes", "['screensavers-kestrova']"), 0);
    ASSERT_EQ(setting("lock-enabled", "false"), 0);
    ASSERT_TRUE(startDaemon()) << daemonOutput();

    ASSERT_EQ(command({"--activate"}), 0);
    const Window root = DefaultRootWindow(x.display());
    EXPECT_TRUE(eventually(
        [&] {
            return x.litPixels(root, kWidth / 4, kHeight / 4, kWidth / 2, kHeight / 2) > kStarsSeen;
        },
        kQuickly))
        << daemonOutput() << x.saverErrors();
    EXPECT_NE(
        daemonOutput().find("command for job: '" + std::string(kHackFolder) + "/kestrova --root'"),
        std::string::npos)
        << daemonOutput();
    EXPECT_EQ(saversRunning(), 1);

    // The daemon takes the first motion as where the pointer is, and a move of a tenth of the
    // screen from there as activity.
    EXPECT_EQ(run({"xdotool", "mousemove", "10", "10"}), 0);
    EXPECT_EQ(
        run({"xdotool", "mousemove", std::to_string(kWidth / 2), std::to_string(kHeight / 2)}), 0);
    std::string states;
    EXPECT_TRUE(eventually([&] { return saversRunning() == 0; }, kQuickly))
        << runningProcessesOf(stagedProgram(), &states) << states;
    std::string query;
    EXPECT_EQ(command({"--query"}, &query), 0);
    EXPECT_NE(query.find("is inactive"), std::string::npos) << query;
}

TEST_F(MateScreenSaver, ItsPreferencesListKestrovaAndPreviewIt) {
    ASSERT_EQ(setting("mode", "single"), 0);
    ASSERT_EQ(setting("themes", "['screensavers-kestrova']"), 0);
    ChildProcess preferences;
    const std::string started = x.folder() + "/preferences-started";
    ASSERT_TRUE(startWithTheStagedHackFolder(preferences, {"mate-screensaver-preferences"}, started,
                                             "preferences"));
    // The chosen entry of the list is previewed in a window of the preferences: the connection
    // log's first lines show there.
    Window preview = None;
    EXPECT_TRUE(eventually(
        [&] {
            preview = windowHandedTo(std::string(kHackFolder) + "/kestrova");
            preview = preview != None ? preview : windowHandedTo(stagedProgram());
            return preview != None && x.litPixels(preview) > 100;
        },
        kQuickly))
        << readWholeFile(x.folder() + "/preferences.err");
    EXPECT_EQ(saversRunning(), 1);

    // When the preferences end, the preview's saver ends with the window it drew in.
    std::istringstream lines(readWholeFile(started));
    std::string address;
    pid_t pid = 0;
    lines >> address >> pid;
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    EXPECT_TRUE(preferences.waitExit(kQuickly).has_value());
    std::string states;
    EXPECT_TRUE(eventually([&] { return saversRunning() == 0; }, kQuickly))
        << runningProcessesOf(stagedProgram(), &states) << states;
}

} // namespace
