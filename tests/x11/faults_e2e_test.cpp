// Faults around the real kestrova under Xvfb: the X server dying, stop signals at chosen random
// moments, a settings file that cannot be written, and no OpenGL to be had.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/x_session.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kStarsSeen = 20;
constexpr int kQuickly = 3000;   // ms for something that happens at once, under load
constexpr int kTeardown = 10000; // ms for a teardown that may wait out the cloud worker
constexpr int kSettle = 400;
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";
constexpr char kDpmsAtStart[] = "600 900 1200";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SaverFaults : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(x.ready()) << "Xvfb did not start"; }

    Window saverWindow() { return x.topLevel("Screen Saver"); }
    bool lit(int x0, int y0, int width, int height, int atLeast, int milliseconds) {
        return eventually(
            [&] {
                const Window window = saverWindow();
                return window != None && x.litPixels(window, x0, y0, width, height) > atLeast;
            },
            milliseconds);
    }
    bool starsOnScreen(int milliseconds) { return lit(0, 0, -1, -1, kStarsSeen, milliseconds); }

    // The saver with the DPMS stand-in preloaded.
    bool startWithDpms(ChildProcess& saver, const std::vector<std::string>& args) {
        fs::remove(dpmsLog());
        return x.startSaver(
            saver, args,
            {"LD_PRELOAD=" KESTROVA_DPMS_STAND_IN, "KESTROVA_TEST_DPMS_LOG=" + dpmsLog()});
    }
    std::string dpmsLog() const { return x.folder() + "/dpms.log"; }
    // The DPMS timeouts the saver left behind, and whether it changed them at all.
    std::string dpmsAtEnd(bool& changed) const {
        std::istringstream lines(readFile(dpmsLog()));
        std::string line;
        std::string last = kDpmsAtStart;
        changed = false;
        while (std::getline(lines, line)) {
            last = line;
            changed = true;
        }
        return last;
    }
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> stray;
        std::error_code ignored;
        for (const auto& entry :
             fs::recursive_directory_iterator(x.folder() + "/config", ignored)) {
            const std::string name = entry.path().filename();
            if (name != "Kestrova.reg" && name != "Kestrova.reg.lock" && !entry.is_directory()) {
                stray.push_back(name);
            }
        }
        return stray;
    }

    XSession x;
};

TEST_F(SaverFaults, TheXServerDyingEndsItAtOnceWithAMessageAndStatusOne) {
    x.writeSettings(kSceneAtOnce);
    ChildProcess saver;
    ASSERT_TRUE(x.startSaver(saver, {"/s"}));
    ASSERT_TRUE(starsOnScreen(kQuickly * 2)) << x.saverErrors();
    x.killServer();
    EXPECT_EQ(saver.waitExit(kQuickly), 1) << x.saverErrors();
    EXPECT_EQ(saver.endSignal(), 0); // neither killed nor crashed
    EXPECT_EQ(x.saverErrors(), "kestrova: lost the connection to the X server\n");
}

TEST_F(SaverFaults, NoXServerToConnectToEndsItThroughTheApiCheckWithStatusOne) {
    ChildProcess saver;
    ASSERT_TRUE(saver.start({x.programPath(), "/s"}, x.environment({"DISPLAY=:65000"}),
                            x.folder() + "/kestrova.err"));
    EXPECT_EQ(saver.waitExit(kQuickly), 1);
    EXPECT_EQ(x.saverErrors(), "Kestrova: XOpenDisplay failed: Error 0.\n");
}

TEST_F(SaverFaults, AConfigurationThatCannotBeStartedStillLetsF1CloseTheSaver) {
    x.writeSettings(kSceneAtOnce);
    ChildProcess saver;
    ASSERT_TRUE(x.startSaver(saver, {"/s"}));
    ASSERT_TRUE(starsOnScreen(kQuickly * 2)) << x.saverErrors();
    fs::remove(x.programPath()); // F1 starts the program again with /c: now there is none
    EXPECT_EQ(x.run({"xdotool", "key", "F1"}), 0);
    EXPECT_EQ(saver.waitExit(kQuickly), 0) << x.saverErrors();
    EXPECT_EQ(x.saverErrors(), "");
    EXPECT_FALSE(eventually([&] { return x.topLevel(" Kestrova") != None; }, kSettle));
}

// SIGTERM at moments drawn from a fixed random state, in each stage of a run: the teardown always
// completes (monitor power saving given back, no file left behind) and the process ends by SIGTERM.
TEST_F(SaverFaults, SigtermAtRandomMomentsAlwaysEndsThroughTheTeardownBySigterm) {
    enum class Stage { StartUp, ConnectionSequence, Frames, CloudBeingMade };
    struct Moment {
        const char* name;
        Stage stage;
        std::string settings;
        int latestMilliseconds; // the signal comes uniformly within this after the stage is seen
    };
    const std::vector<Moment> moments = {
        {"start-up", Stage::StartUp, kSceneAtOnce, 600},
        {"connection sequence", Stage::ConnectionSequence, "", 3000},
        {"frames", Stage::Frames, kSceneAtOnce, 1500},
        // The first picture at 1024 x 1024 takes the worker seconds.
        {"cloud being made", Stage::CloudBeingMade,
         std::string(kSceneAtOnce) + "\"UseFastCodec\"=dword:00000000\n", 800},
    };
    std::mt19937 random(14);
    constexpr int kRunsPerStage = 2;
    for (const Moment& moment : moments) {
        for (int run = 0; run < kRunsPerStage; ++run) {
            const int delay =
                std::uniform_int_distribution<int>(0, moment.latestMilliseconds)(random);
            SCOPED_TRACE(std::string(moment.name) + " + " + std::to_string(delay) + " ms");
            x.writeSettings(moment.settings);
            ChildProcess saver;
            ASSERT_TRUE(startWithDpms(saver, {"/s"}));
            if (moment.stage == Stage::ConnectionSequence) {
                // The log's first lines at the top left.
                ASSERT_TRUE(lit(0, 0, 320, 40, 100, kQuickly * 2)) << x.saverErrors();
            } else if (moment.stage != Stage::StartUp) {
                ASSERT_TRUE(starsOnScreen(kQuickly * 2)) << x.saverErrors();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            saver.signal(SIGTERM);
            EXPECT_EQ(saver.waitExit(kTeardown), -1) << x.saverErrors();
            EXPECT_EQ(saver.endSignal(), SIGTERM);
            EXPECT_EQ(x.saverErrors(), "");
            EXPECT_EQ(saverWindow(), static_cast<Window>(None));
            bool changed = false;
            EXPECT_EQ(dpmsAtEnd(changed), kDpmsAtStart);
            if (moment.stage != Stage::StartUp) {
                EXPECT_TRUE(changed) << "power saving was never switched off";
            }
            EXPECT_EQ(strayFiles(), std::vector<std::string>{});
        }
    }
}

// The start writes the settings back; when that cannot be done the saver runs on what it read.
TEST_F(SaverFaults, ASettingsFileThatCannotBeWrittenLeavesItRunningAndTheFileAsItWas) {
    const std::string keyFolder = x.folder() + "/config/Tavrenith";
    const std::string file = keyFolder + "/Kestrova.reg";
    // Only what is needed to show the scene at once: the start wants to add every other value.
    x.writeSettings(kSceneAtOnce);
    const std::string before = readFile(file);
    const bool root = geteuid() == 0;
    struct Fault {
        const char* name;
        std::vector<std::string> prefix; // what the saver is started through
    };
    std::vector<Fault> faults = {
        // Root writes anywhere: then the saver runs as "nobody" in a folder of root's.
        {"read-only folder", root ? std::vector<std::string>{"setpriv", "--reuid=65534",
                                                             "--regid=65534", "--clear-groups"}
                                  : std::vector<std::string>{}},
        // A full disk as the writer sees it: writes beyond 64 bytes fail (SIGXFSZ ignored, as
        // the limit's signal would otherwise end the writer).
        {"file size limit", {"prlimit", "--fsize=64", "--"}},
    };
    signal(SIGXFSZ, SIG_IGN); // inherited by the saver through exec
    fs::permissions(x.folder(), fs::perms::others_exec, fs::perm_options::add);
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const bool readOnly = fault.prefix.empty() || fault.prefix[0] == "setpriv";
        if (readOnly) {
            fs::permissions(keyFolder, fs::perms(0555));
        }
        std::vector<std::string> argv = fault.prefix;
        argv.push_back(x.programPath());
        argv.push_back("/s");
        ChildProcess saver;
        ASSERT_TRUE(saver.start(argv, x.environment(), x.folder() + "/kestrova.err"));
        EXPECT_TRUE(starsOnScreen(kQuickly * 2)) << x.saverErrors();
        EXPECT_FALSE(saver.waitExit(kSettle).has_value());
        EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
        EXPECT_EQ(saver.waitExit(kQuickly), 0) << x.saverErrors();
        fs::permissions(keyFolder, fs::perms(0755));
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    }
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(x.saverErrors(), "");
}

// A hack started by XScreenSaver may show no window: without a GL context the message goes to
// standard error and the saver ends with 1 at once, with nobody to dismiss anything.
TEST(SaverWithoutGl, NoGlContextEndsAnXScreenSaverHackWithTheMessageAndStatusOne) {
    struct Missing {
        const char* name;
        std::vector<std::string> serverArgs;
        std::vector<std::string> environment;
        const char* message;
    };
    const std::vector<Missing> cases = {
        {"no GLX on the server", {"-extension", "GLX"}, {}, "glXQueryExtension failed: Error 0."},
        // The server makes no indirect contexts, so an indirect one cannot be created (BadValue).
        {"no context to be had",
         {},
         {"LIBGL_ALWAYS_INDIRECT=1"},
         "glXCreateContext failed: Error 2."},
    };
    for (const Missing& missing : cases) {
        SCOPED_TRACE(missing.name);
        XSession x("640x480x24", missing.serverArgs);
        ASSERT_TRUE(x.ready());
        const Window host = x.makeWindow(0, 0, 320, 240);
        std::vector<std::string> environment = missing.environment;
        environment.push_back("XSCREENSAVER_WINDOW=" + hexId(host));
        ChildProcess saver;
        ASSERT_TRUE(x.startSaver(saver, {"--root"}, environment));
        EXPECT_EQ(saver.waitExit(kQuickly), 1);
        EXPECT_NE(x.saverErrors().find(std::string("Kestrova: ") + missing.message + "\n"),
                  std::string::npos)
            << x.saverErrors();
    }
}

TEST(SaverWithoutGl, NoEglDeviceEndsTheOffscreenRendererWithTheMessageAndStatusOne) {
    const fs::path folder =
        fs::temp_directory_path() / ("kestrova-noegl-" + std::to_string(getpid()));
    struct Missing {
        const char* name;
        std::string environment;
        const char* failedCall;
    };
    const std::vector<Missing> cases = {
        // A vendor list that names no library: there is no EGL implementation at all.
        {"no EGL vendor", "__EGL_VENDOR_LIBRARY_FILENAMES=" + (folder / "none.json").string(),
         "eglGetPlatformDisplayEXT"},
        // EGL is there, its software driver is not: no device to make a context on.
        {"no driver", "LIBGL_DRIVERS_PATH=" + (folder / "none").string(), "eglInitialize"},
    };
    for (const Missing& missing : cases) {
        SCOPED_TRACE(missing.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        ChildProcess render;
        ASSERT_TRUE(render.start({KESTROVA_RENDER, "--seconds", "1", "--out", folder / "frames"},
                                 {missing.environment}, folder / "render.err"));
        EXPECT_EQ(render.waitExit(kTeardown), 1);
        const std::string errors = readFile(folder / "render.err");
        EXPECT_NE(errors.find(std::string("Kestrova: ") + missing.failedCall + " failed: Error "),
                  std::string::npos)
            << errors;
        EXPECT_TRUE(fs::is_empty(folder / "frames")); // no frame written
    }
    fs::remove_all(folder);
}

} // namespace
