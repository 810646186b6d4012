// The real kestrova under Xvfb, driven with xdotool and read back from the screen.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/bell_counter.h"
#include "tests/x11/x_session.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kStarsSeen = 20; // lit pixels that mean the star field is on screen
constexpr int kQuickly = 3000; // ms for something that happens at once, under load
constexpr int kSettle = 400;   // ms to let input that must change nothing arrive
// IPResFailures 947: the scene from the first frame, without the connection log before it.
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";

using Clock = std::chrono::steady_clock;

class SaverOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        x.writeSettings(kSceneAtOnce);
    }

    bool starsOnScreen(int milliseconds) {
        return eventually(
            [this] {
                const Window window = saverWindow();
                return window != None && x.litPixels(window) > kStarsSeen;
            },
            milliseconds);
    }
    Window saverWindow() { return x.topLevel("Screen Saver"); }
    bool saverHasFocus() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(x.display(), &focus, &revert);
        return focus != None && focus == saverWindow();
    }
    // Starts the full-screen saver and waits until its window is up and has the keyboard.
    void startFullScreen(ChildProcess& saver) {
        ASSERT_TRUE(x.startSaver(saver, {"/s"}));
        ASSERT_TRUE(eventually([&] { return saverHasFocus(); }, kQuickly * 2)) << x.saverErrors();
    }
    void expectClosesWithZero(ChildProcess& saver) {
        EXPECT_EQ(saver.waitExit(kQuickly), 0) << x.saverErrors();
        EXPECT_EQ(saverWindow(), static_cast<Window>(None));
    }
    void expectStillRunning(ChildProcess& saver) {
        EXPECT_FALSE(saver.waitExit(kSettle).has_value()) << x.saverErrors();
    }

    XSession x;
};

// Nanoseconds a process's main thread has spent ready to run but waiting for a processor.
std::chrono::nanoseconds runQueueWait(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long running = 0;
    long long waiting = 0;
    in >> running >> waiting;
    return std::chrono::nanoseconds(waiting);
}

// The X server's process, from the lock file of its display.
pid_t serverOf(const XSession& x) {
    std::ifstream in("/tmp/.X" + x.name().substr(1) + "-lock");
    pid_t pid = -1;
    in >> pid;
    return pid;
}

TEST_F(SaverOnX, FullScreenShowsStarsWithinASecondOverTheWholeScreenAndAKeyEndsIt) {
    ChildProcess saver;
    const auto started = Clock::now();
    ASSERT_TRUE(x.startSaver(saver, {"/s"}));
    // The start takes under a second of the saver's own time. What other programs on a busy
    // machine add (the saver and the X server waiting for a processor) is not the saver's and is
    // taken off; the time is read as each look at the screen begins, the last look before the
    // stars were there having found none.
    const pid_t server = serverOf(x);
    Clock::duration startUp{};
    ASSERT_TRUE(eventually(
        [&] {
            const Clock::duration ownTime =
                Clock::now() - started - runQueueWait(saver.pid()) - runQueueWait(server);
            const Window window = saverWindow();
            if (window == None || x.litPixels(window) <= kStarsSeen) {
                return false;
            }
            startUp = ownTime;
            return true;
        },
        kQuickly * 4))
        << x.saverErrors();
    EXPECT_LE(startUp, std::chrono::milliseconds(1000));

    const Window window = saverWindow();
    ASSERT_NE(window, static_cast<Window>(None));
    XWindowAttributes attributes{};
    XGetWindowAttributes(x.display(), window, &attributes);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_TRUE(eventually([&] { return saverHasFocus(); }, kQuickly));

    EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
    expectClosesWithZero(saver);
    // Both counters count the start.
    EXPECT_NE(x.settingsFile().find("\"UCA\"=dword:00000001"), std::string::npos);
    EXPECT_NE(x.settingsFile().find("\"UCS\"=dword:00000001"), std::string::npos);
}

TEST_F(SaverOnX, FullScreenOpensWithTheConnectionLogOverBlack) {
    x.writeSettings("");
    ChildProcess saver;
    startFullScreen(saver);
    const Window window = saverWindow();
    // The log's first lines at the top left; the middle, where stars would be, stays black.
    EXPECT_TRUE(
        eventually([&] { return x.litPixels(window, 0, 0, kWidth / 2, 40) > 100; }, kQuickly))
        << x.saverErrors();
    EXPECT_EQ(x.litPixels(window, 0, kHeight * 2 / 5, kWidth, kHeight * 3 / 10), 0);
    EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
    expectClosesWithZero(saver);
}

TEST_F(SaverOnX, MotionInTheFirstSecondIsSwallowedAndMoreThanFourPixelsLaterCloses) {
    ChildProcess saver;
    startFullScreen(saver);
    const auto shown = Clock::now();
    EXPECT_EQ(x.run({"xdotool", "mousemove_relative", "--", "3", "0"}), 0);
    ASSERT_LT(Clock::now() - shown, std::chrono::milliseconds(1000));
    expectStillRunning(saver);

    // After the first second, the distance counts from where the pointer was at the start:
    // 3 + 1 = 4 pixels keep the saver, 5 end it.
    std::this_thread::sleep_until(shown + std::chrono::milliseconds(1200));
    EXPECT_EQ(x.run({"xdotool", "mousemove_relative", "--", "0", "1"}), 0);
    expectStillRunning(saver);
    EXPECT_EQ(x.run({"xdotool", "mousemove_relative", "--", "0", "1"}), 0);
    expectClosesWithZero(saver);
}

TEST_F(SaverOnX, F5AndTheWheelKeepItRunningKeysAndButtonsEndIt) {
    struct Closer {
        const char* name;
        std::vector<std::string> xdotool;
    };
    const std::vector<Closer> closers = {
        {"a letter", {"key", "a"}},
        {"a modifier", {"key", "Shift_L"}},
        {"F1", {"key", "F1"}},
        {"the letter F", {"key", "f"}},
        {"the left button", {"click", "1"}},
        {"the right button", {"click", "3"}},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        ChildProcess saver;
        startFullScreen(saver);
        EXPECT_EQ(x.run({"xdotool", "key", "F5"}), 0);
        EXPECT_EQ(x.run({"xdotool", "click", "4"}), 0);
        expectStillRunning(saver);
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), closer.xdotool.begin(), closer.xdotool.end());
        EXPECT_EQ(x.run(argv), 0);
        expectClosesWithZero(saver);
    }
    // F1 asked for the configuration: the saver started itself with /c, and the sheet shows.
    EXPECT_TRUE(eventually([&] { return x.topLevel(" Kestrova") != None; }, kQuickly * 2));
}

// The focus given to another window while the saver's keyboard grab holds takes no keys away (a
// window manager under Xwayland does this right after the grab); while another program holds the
// keyboard, the same focus change ends the saver.
TEST_F(SaverOnX, FocusGivenToAnotherWindowEndsItOnlyWhenTheKeysGoThereToo) {
    const Window other = x.makeWindow(0, 0, 10, 10);
    const auto focusOther = [&] {
        XSetInputFocus(x.display(), other, RevertToParent, CurrentTime);
        XSync(x.display(), False);
    };
    {
        SCOPED_TRACE("the saver holds the keyboard");
        ChildProcess saver;
        startFullScreen(saver);
        focusOther();
        expectStillRunning(saver);
        EXPECT_TRUE(starsOnScreen(kQuickly * 3)) << x.saverErrors();
        EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
        expectClosesWithZero(saver);
    }
    {
        SCOPED_TRACE("another program holds the keyboard");
        ASSERT_EQ(
            XGrabKeyboard(x.display(), other, False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
        ChildProcess saver;
        startFullScreen(saver);
        focusOther();
        expectClosesWithZero(saver);
        XUngrabKeyboard(x.display(), CurrentTime);
        XSync(x.display(), False);
    }
}

// Number of bytes of a 24-bit BMP's pixel block that are not 0, or -1 when the file is not a
// whole screenshot of the session's screen.
long litBytesOfScreenshot(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != 54u + kWidth * 3 * kHeight || bytes.compare(0, 2, "BM") != 0) {
        return -1;
    }
    return std::count_if(bytes.begin() + 54, bytes.end(), [](char c) { return c != 0; });
}

// Screenshot files in a folder.
int screenshotsIn(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        count += entry.path().filename().string().rfind("ksv_screenshot_", 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST_F(SaverOnX, F5WritesNumberedScreenshotsBesideTheProgramOrWhereItWasStartedAndAlwaysBeeps) {
    BellCounter bell(x.name());
    ASSERT_TRUE(bell.ready());
    ChildProcess saver;
    startFullScreen(saver);
    ASSERT_TRUE(starsOnScreen(kQuickly * 3));
    const std::string beside = x.programFolder() + "/ksv_screenshot_";
    for (const char* number : {"000", "001"}) {
        bell.take();
        EXPECT_EQ(x.run({"xdotool", "key", "F5"}), 0);
        EXPECT_TRUE(eventually([&] { return litBytesOfScreenshot(beside + number + ".bmp") > 20; },
                               kQuickly * 3))
            << number;
        EXPECT_TRUE(bell.rings(kQuickly)) << number;
    }
    expectStillRunning(saver);
    EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
    expectClosesWithZero(saver);

    // An installed program's folder cannot be written: the file goes to the folder the saver was
    // started in. Root writes anywhere, so then the saver runs as "nobody" for this part.
    const std::filesystem::path testFolder = std::filesystem::current_path();
    const std::string startedIn = x.folder() + "/started-in";
    std::filesystem::create_directories(startedIn + "/config/Tavrenith");
    std::ofstream(startedIn + "/config/Tavrenith/Kestrova.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
           "\"IPResFailures\"=dword:000003b3\n";
    std::vector<std::string> argv = {x.programPath(), "/s"};
    const bool root = geteuid() == 0;
    if (root) {
        constexpr uid_t kNobody = 65534;
        std::filesystem::permissions(x.folder(), std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(startedIn)) {
            ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(chown(startedIn.c_str(), kNobody, kNobody), 0);
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    } else {
        std::filesystem::permissions(x.programFolder(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    }
    const std::vector<std::string> environment =
        x.environment({"XDG_CONFIG_HOME=" + startedIn + "/config", "XDG_RUNTIME_DIR=" + startedIn});
    std::filesystem::current_path(startedIn);
    ChildProcess installed;
    ASSERT_TRUE(installed.start(argv, environment, x.folder() + "/installed.err"));
    std::filesystem::current_path(testFolder);
    ASSERT_TRUE(eventually([&] { return saverHasFocus(); }, kQuickly * 2));
    ASSERT_TRUE(starsOnScreen(kQuickly * 3));
    bell.take();
    EXPECT_EQ(x.run({"xdotool", "key", "F5"}), 0);
    // 000 and 001 exist beside the program and 002 was tried there: the counter goes on at 003.
    EXPECT_TRUE(
        eventually([&] { return litBytesOfScreenshot(startedIn + "/ksv_screenshot_003.bmp") > 20; },
                   kQuickly));
    EXPECT_TRUE(bell.rings(kQuickly));
    EXPECT_FALSE(std::filesystem::exists(x.programFolder() + "/ksv_screenshot_002.bmp"));

    // Neither folder can be written: no file anywhere, and the beep all the same. The saver runs
    // on, and the numbers it tried stay used: 004 beside the program, 005 where it was started.
    const auto startedInMode = std::filesystem::status(startedIn).permissions();
    std::filesystem::permissions(startedIn, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    bell.take();
    EXPECT_EQ(x.run({"xdotool", "key", "F5"}), 0);
    EXPECT_TRUE(bell.rings(kQuickly));
    std::filesystem::permissions(startedIn, startedInMode);
    EXPECT_EQ(screenshotsIn(startedIn), 1);
    EXPECT_EQ(screenshotsIn(x.programFolder()), 2);
    EXPECT_TRUE(installed.running());
    EXPECT_EQ(x.run({"xdotool", "key", "F5"}), 0);
    EXPECT_TRUE(
        eventually([&] { return litBytesOfScreenshot(startedIn + "/ksv_screenshot_007.bmp") > 20; },
                   kQuickly));
    EXPECT_EQ(screenshotsIn(startedIn), 2);
    if (!root) {
        std::filesystem::permissions(x.programFolder(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
    EXPECT_EQ(installed.waitExit(kQuickly), 0);
}

TEST_F(SaverOnX, StopSignalsEndItThroughTheTeardownAndThenByThatSameSignal) {
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(stop);
        ChildProcess saver;
        startFullScreen(saver);
        ASSERT_TRUE(starsOnScreen(kQuickly));
        saver.signal(stop);
        EXPECT_EQ(saver.waitExit(kQuickly), -1) << x.saverErrors();
        EXPECT_EQ(saver.endSignal(), stop);
        EXPECT_EQ(saverWindow(), static_cast<Window>(None));
        EXPECT_EQ(x.saverErrors(), ""); // no error report from a cut-off teardown
    }
}

TEST_F(SaverOnX, VsyncOffRunsWhereTheDriverHasNoSwapControl) {
    x.writeSettings(std::string(kSceneAtOnce) + "\"VsyncEnabled\"=dword:00000000\n");
    ChildProcess saver;
    startFullScreen(saver);
    EXPECT_TRUE(starsOnScreen(kQuickly));
    EXPECT_NE(x.settingsFile().find("\"VsyncEnabled\"=dword:00000000"), std::string::npos);
    EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
    expectClosesWithZero(saver);
}

TEST_F(SaverOnX, ASecondFullScreenSaverEndsWithZeroAndLeavesTheFirstOnTop) {
    ChildProcess first;
    startFullScreen(first);
    const Window window = saverWindow();
    x.makeWindow(0, 0, 50, 50); // something above it for the second one to lift it over
    ChildProcess second;
    ASSERT_TRUE(x.startSaver(second, {"/s"}));
    EXPECT_EQ(second.waitExit(kQuickly), 0);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(eventually(
        [&] { return x.children(DefaultRootWindow(x.display())).back() == window; }, kQuickly));
    EXPECT_EQ(x.run({"xdotool", "key", "space"}), 0);
    expectClosesWithZero(first);
}

TEST_F(SaverOnX, WindowIdDrawsStarsInsideTheGivenWindowAndIgnoresInput) {
    const Window host = x.makeWindow(100, 80, 320, 240);
    ChildProcess saver;
    ASSERT_TRUE(x.startSaver(saver, {"-window-id", hexId(host)}));
    ASSERT_TRUE(eventually([&] { return x.children(host).size() == 1; }, kQuickly * 2))
        << x.saverErrors();
    const Window child = x.children(host)[0];
    EXPECT_TRUE(eventually([&] { return x.litPixels(child) > kStarsSeen; }, kQuickly))
        << x.saverErrors();
    XWindowAttributes attributes{};
    XGetWindowAttributes(x.display(), child, &attributes);
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 240);
    EXPECT_EQ(x.litPixels(DefaultRootWindow(x.display()), 0, 0, kWidth, 80), 0); // not outside
    EXPECT_EQ(x.run({"xdotool", "mousemove", "200", "200", "key", "a", "click", "1"}), 0);
    expectStillRunning(saver);
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitExit(kQuickly), -1);
    EXPECT_EQ(saver.endSignal(), SIGTERM);
    EXPECT_TRUE(x.children(host).empty());
}

TEST_F(SaverOnX, APreviewEndsWhenItsWindowIsDestroyed) {
    const Window host = x.makeWindow(10, 10, 152, 112);
    ChildProcess saver;
    ASSERT_TRUE(x.startSaver(saver, {"/p", std::to_string(host)}));
    ASSERT_TRUE(eventually(
        [&] {
            const std::vector<Window> children = x.children(host);
            XWindowAttributes attributes{};
            return children.size() == 1 &&
                   XGetWindowAttributes(x.display(), children[0], &attributes) != 0 &&
                   attributes.map_state == IsViewable;
        },
        kQuickly * 2))
        << x.saverErrors();
    expectStillRunning(saver);
    XDestroyWindow(x.display(), host);
    XSync(x.display(), False);
    EXPECT_EQ(saver.waitExit(kQuickly), 0) << x.saverErrors();
    EXPECT_EQ(x.saverErrors().find("X Error"), std::string::npos);
}

TEST_F(SaverOnX, AsAnXScreenSaverHackItDrawsIntoItsWindowUntilSigterm) {
    const Window host = x.makeWindow(0, 0, 320, 240);
    ChildProcess saver;
    ASSERT_TRUE(x.startSaver(saver, {"--root"}, {"XSCREENSAVER_WINDOW=" + hexId(host)}));
    EXPECT_TRUE(eventually([&] { return x.litPixels(host) > kStarsSeen; }, kQuickly))
        << x.saverErrors();
    EXPECT_EQ(x.run({"xdotool", "mousemove", "100", "100", "key", "a"}), 0);
    expectStillRunning(saver);
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitExit(kQuickly), -1);
    EXPECT_EQ(saver.endSignal(), SIGTERM);
}

TEST_F(SaverOnX, ANameThatIsNoWindowEndsWith255AndSaysSoWithoutAnXErrorReport) {
    for (const char* id : {"0x7ffffff0", "12345", "window"}) {
        SCOPED_TRACE(id);
        ChildProcess saver;
        ASSERT_TRUE(x.startSaver(saver, {"/p", id}));
        EXPECT_EQ(saver.waitExit(kQuickly), 255);
    }
    ChildProcess embedded;
    ASSERT_TRUE(x.startSaver(embedded, {"--window-id", "0x7ffffff0"}));
    EXPECT_EQ(embedded.waitExit(kQuickly), 255);
    // Said once per start, in a line of its own, and no X error report.
    EXPECT_EQ(x.saverErrors(), "kestrova: no window has the id 0x7ffffff0\n"
                               "kestrova: no window has the id 0x3039\n"
                               "kestrova: the window id is missing or not a number\n"
                               "kestrova: no window has the id 0x7ffffff0\n");
}

TEST_F(SaverOnX, SwitchesWithoutASaverWindow) {
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"/a"}, 255}, {{"/x"}, 255}, {{"-fps"}, 255}, {{"--help"}, 0}, {{"/s", "-h"}, 0},
    };
    for (const auto& [args, status] : cases) {
        ChildProcess saver;
        ASSERT_TRUE(x.startSaver(saver, args));
        EXPECT_EQ(saver.waitExit(kQuickly), status) << args[0];
    }
    EXPECT_EQ(saverWindow(), static_cast<Window>(None));
}

TEST(SaverUsage, HelpPrintsTheUsageOnStandardOutputAndEndsWithZero) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const std::string command = std::string("'") + KESTROVA_PROGRAM + "' " + option;
        FILE* output = popen(command.c_str(), "r");
        ASSERT_NE(output, nullptr);
        std::string text;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, output) != nullptr) {
            text += buffer;
        }
        EXPECT_EQ(pclose(output), 0);
        EXPECT_EQ(text.rfind("Usage: kestrova", 0), 0u) << text;
        EXPECT_NE(text.find("--window-id"), std::string::npos);
        EXPECT_NE(text.find("--no-text-overlays"), std::string::npos);
    }
}

// Dismisses the message window of that title with a key, as a user would.
bool dismissMessage(XSession& x, const char* title, const char* key) {
    Window message = None;
    if (!eventually([&] { return (message = x.topLevel(title)) != None; }, 10000)) {
        return false;
    }
    return eventually(
        [&] {
            return x.run({"xdotool", "windowfocus", hexId(message), "key", key}) == 0;
        },
        kQuickly);
}

TEST(SaverOnXDepths, AnEightBitScreenIsRefusedWithTheMessageAndStatusZero) {
    XSession x("640x480x8");
    ASSERT_TRUE(x.ready());
    ChildProcess saver;
    ASSERT_TRUE(x.startSaver(saver, {"/s"}));
    EXPECT_TRUE(dismissMessage(x, "Kestrova", "Return"));
    EXPECT_EQ(saver.waitExit(kQuickly), 0);
    EXPECT_NE(x.saverErrors().find(
                  "Kestrova: Please change your screen resolution to at least 16 bits of color."),
              std::string::npos);
    EXPECT_EQ(x.topLevel("Screen Saver"), static_cast<Window>(None));
    // A refused start counts all the same.
    EXPECT_NE(x.settingsFile().find("\"UCS\"=dword:00000001"), std::string::npos);
}

TEST(SaverOnXDepths, ASixteenBitScreenIsAccepted) {
    XSession x("640x480x16");
    ASSERT_TRUE(x.ready());
    x.writeSettings(kSceneAtOnce);
    ChildProcess saver;
    ASSERT_TRUE(x.startSaver(saver, {"/s"}));
    EXPECT_TRUE(eventually(
        [&] {
            const Window window = x.topLevel("Screen Saver");
            return window != None && x.litPixels(window) > kStarsSeen;
        },
        kQuickly))
        << x.saverErrors();
    EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
    EXPECT_EQ(saver.waitExit(kQuickly), 0);
}

TEST(SaverOnXFailures, AServerWithoutGlxEndsThroughTheApiCheckWithStatusOne) {
    XSession x("640x480x24", {"-extension", "GLX"});
    ASSERT_TRUE(x.ready());
    ChildProcess saver;
    ASSERT_TRUE(x.startSaver(saver, {"/s"}));
    EXPECT_TRUE(dismissMessage(x, "Kestrova", "Escape"));
    EXPECT_EQ(saver.waitExit(kQuickly * 3), 1);
    EXPECT_NE(x.saverErrors().find("Kestrova: glXQueryExtension failed: Error "), std::string::npos)
        << x.saverErrors();
}

} // namespace
