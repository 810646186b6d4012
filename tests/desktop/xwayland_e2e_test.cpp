// The full-screen saver through Xwayland, on sway and on GNOME's compositor (mutter), both
// headless: its window covers the output and stays until input, by the same close rules as on
// X11. On mutter, which has no layer shell, `kestrova /s` comes to the X11 host by itself.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/desktop/mutter_session.h"
#include "tests/desktop/remote_desktop_input.h"
#include "tests/wayland/sway_session.h"
#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kStarsSeen = 20;         // lit pixels that mean the star field is on screen
constexpr int kQuickly = 20000;        // ms for a start under a loaded machine
constexpr int kSettle = 400;           // ms to let input that must change nothing arrive
constexpr int kPastFirstSecond = 1500; // ms: motion in the saver's first second is ignored
// Longer than a window manager takes to act on a new window and its grabs.
constexpr int kStays = 5000;
// IPResFailures 947: the scene from the first frame, without the connection log before it.
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";

// The first top-level window with this title, or None.
Window topLevelNamed(Display* display, const char* title) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    XSync(display, False);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return None;
    }
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            found = std::strcmp(name, title) == 0 ? children[i] : None;
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

// Lit pixels of the middle half of a window, as XGetImage reads it; -1 when it cannot be read.
// Mutter's Xwayland is rootless: its root window has no picture, so the saver's own is read.
int litInTheMiddle(const WindowPixels& pixels) {
    if (pixels.rgb.empty()) {
        return -1;
    }
    int lit = 0;
    for (int row = pixels.height / 4; row < pixels.height * 3 / 4; ++row) {
        for (int column = pixels.width / 4; column < pixels.width * 3 / 4; ++column) {
            lit += pixels.at(column, row) != 0 ? 1 : 0;
        }
    }
    return lit;
}

class SaverUnderMutter : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << desktop.log();
        std::filesystem::create_directories(desktop.folder() + "/config/Tavrenith");
        std::ofstream(desktop.folder() + "/config/Tavrenith/Kestrova.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
            << kSceneAtOnce;
    }

    std::string errors() const { return readWholeFile(desktop.folder() + "/kestrova.err"); }
    Window saverWindow() { return topLevelNamed(desktop.display(), "Screen Saver"); }
    WindowPixels capture() {
        const Window window = saverWindow();
        return window != None ? readWindowPixels(desktop.display(), window) : WindowPixels{};
    }
    // Starts the saver on the X11 host and waits for its stars.
    void startFullScreen(ChildProcess& saver) {
        ASSERT_TRUE(saver.start({KESTROVA_PROGRAM, "--x11", "/s"}, desktop.environment(),
                                desktop.folder() + "/kestrova.err"));
        ASSERT_TRUE(eventually([&] { return litInTheMiddle(capture()) > kStarsSeen; }, kQuickly))
            << errors();
    }
    int xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess tool;
        if (!tool.start(argv, desktop.environment(), desktop.folder() + "/tools.err")) {
            return -1;
        }
        return tool.waitExit(10000).value_or(-1);
    }
    void expectClosesWithZero(ChildProcess& saver) {
        EXPECT_EQ(saver.waitExit(kQuickly), 0) << errors();
        EXPECT_EQ(saverWindow(), static_cast<Window>(None));
    }

    MutterSession desktop{kWidth, kHeight};
};

TEST_F(SaverUnderMutter, CoversTheMonitorKeepsDrawingAndEndsOnMotionOfMoreThanFourPixels) {
    ChildProcess saver;
    startFullScreen(saver);
    const Window window = saverWindow();
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(desktop.display(), window, &attributes), 0);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);

    const WindowPixels early = capture();
    EXPECT_FALSE(saver.waitExit(kStays).has_value()) << errors();
    const WindowPixels later = capture();
    EXPECT_GT(litInTheMiddle(later), kStarsSeen);
    EXPECT_NE(early.rgb, later.rgb) << "the picture stood still";

    EXPECT_EQ(xdotool({"mousemove_relative", "--", "0", "4"}), 0);
    EXPECT_FALSE(saver.waitExit(kSettle).has_value()) << errors();
    EXPECT_EQ(xdotool({"mousemove_relative", "--", "0", "1"}), 0);
    expectClosesWithZero(saver);
}

TEST_F(SaverUnderMutter, AKeyOrAButtonEndsIt) {
    for (const char* closer : {"key", "click"}) {
        SCOPED_TRACE(closer);
        ChildProcess saver;
        startFullScreen(saver);
        EXPECT_FALSE(saver.waitExit(kSettle).has_value()) << errors();
        EXPECT_EQ(xdotool({closer, std::strcmp(closer, "key") == 0 ? "a" : "1"}), 0);
        expectClosesWithZero(saver);
    }
}

// Input as GNOME users make it: through mutter, from one remote desktop device made before the
// saver starts, as a keyboard and a mouse are plugged in before the screen saver comes.
class SaverUnderMutterInput : public SaverUnderMutter {
  protected:
    void SetUp() override {
        SaverUnderMutter::SetUp();
        ASSERT_TRUE(input.ready()) << input.error() << desktop.log();
    }

    RemoteDesktopInput input{desktop.busAddress()};
};

TEST_F(SaverUnderMutterInput, AKeyOrAMoveThroughMutterEndsItEveryTime) {
    constexpr int kRuns = 20;
    const std::vector<std::pair<const char*, std::function<bool()>>> closers = {
        {"a key", [&] { return input.pressKey(kRemoteKeyA); }},
        {"a move of 5 px", [&] { return input.moveBy(3, 2); }},
    };
    for (const auto& [name, close] : closers) {
        int ended = 0;
        for (int run = 0; run < kRuns; ++run) {
            SCOPED_TRACE(std::string(name) + ", run " + std::to_string(run + 1));
            ChildProcess saver;
            startFullScreen(saver);
            EXPECT_FALSE(saver.waitExit(kPastFirstSecond).has_value()) << errors();
            ASSERT_TRUE(close()) << input.error();
            const std::optional<int> status = saver.waitExit(kQuickly);
            EXPECT_EQ(status, 0) << errors();
            ended += status == 0 ? 1 : 0;
        }
        EXPECT_EQ(ended, kRuns) << name;
    }
}

// A busy mutter handles the saver's new window late, after the saver took the focus; mutter
// then never sees the focus arrive, and sends keys to Xwayland only once the saver gives the focus
// again.
TEST_F(SaverUnderMutterInput, AKeyEndsItWhenMutterIsLateToSeeItsWindow) {
    ASSERT_TRUE(desktop.pause());
    ChildProcess saver;
    ASSERT_TRUE(saver.start({KESTROVA_PROGRAM, "--x11", "/s"}, desktop.environment(),
                            desktop.folder() + "/kestrova.err"));
    const bool focused = eventually(
        [&] {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(desktop.display(), &focus, &revert);
            return focus != None && focus == saverWindow();
        },
        kQuickly);
    ASSERT_TRUE(desktop.resume());
    ASSERT_TRUE(focused) << errors();
    ASSERT_TRUE(eventually([&] { return litInTheMiddle(capture()) > kStarsSeen; }, kQuickly))
        << errors();
    EXPECT_FALSE(saver.waitExit(kPastFirstSecond).has_value()) << errors();
    ASSERT_TRUE(input.pressKey(kRemoteKeyA)) << input.error();
    EXPECT_EQ(saver.waitExit(kQuickly), 0) << errors();
}

// On sway, whose window manager moves the keyboard focus away right after the saver grabbed.
class SaverOnSwayXwayland : public ::testing::Test {
  protected:
    static constexpr uint32_t kBackground = 0x3060a0;

    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
        sway.writeSettings(kSceneAtOnce);
    }
    // Nothing of the desktop's background shows, and the stars are in the middle of the output.
    bool coveredWithStars() {
        const Capture capture = sway.capture("HEADLESS-1");
        if (capture.rgb.empty() || capture.count(kBackground) != 0) {
            return false;
        }
        return capture.litInTheMiddle() > kStarsSeen;
    }
    void startFullScreen(ChildProcess& saver) {
        ASSERT_TRUE(sway.start(saver, {sway.programPath(), "--x11", "/s"}, {}, "kestrova"));
        ASSERT_TRUE(eventually([&] { return coveredWithStars(); }, kQuickly))
            << sway.log("kestrova");
    }
    void expectClosesWithZero(ChildProcess& saver) {
        EXPECT_EQ(saver.waitExit(kQuickly), 0) << sway.log("kestrova");
        EXPECT_TRUE(eventually([&] { return sway.capture("HEADLESS-1").count(kBackground) > 0; },
                               kQuickly));
    }

    SwaySession sway{
        SwayOptions{.width = 640, .height = 360, .background = kBackground, .xwayland = true}};
};

TEST_F(SaverOnSwayXwayland, StaysOverTheOutputUntilThePointerMovesMoreThanFourPixelsOrAKey) {
    {
        SCOPED_TRACE("pointer motion");
        ChildProcess saver;
        startFullScreen(saver);
        EXPECT_FALSE(saver.waitExit(kStays).has_value()) << sway.log("kestrova");
        EXPECT_TRUE(coveredWithStars());
        EXPECT_EQ(sway.run({"xdotool", "mousemove_relative", "--", "0", "4"}), 0);
        EXPECT_FALSE(saver.waitExit(kSettle).has_value()) << sway.log("kestrova");
        EXPECT_EQ(sway.run({"xdotool", "mousemove_relative", "--", "0", "1"}), 0);
        expectClosesWithZero(saver);
    }
    {
        SCOPED_TRACE("a key");
        ChildProcess saver;
        startFullScreen(saver);
        EXPECT_FALSE(saver.waitExit(kSettle).has_value()) << sway.log("kestrova");
        EXPECT_EQ(sway.run({"xdotool", "key", "a"}), 0);
        expectClosesWithZero(saver);
    }
}

// Mutter has no layer shell: the Wayland host hands the full-screen saver to the X11 host when an
// X display is named, and says why it cannot run when none is.
TEST_F(SaverUnderMutter, OnTheWaylandSessionItComesToXwaylandByItselfAndNeedsADisplayForIt) {
    {
        SCOPED_TRACE("with DISPLAY");
        ChildProcess saver;
        ASSERT_TRUE(saver.start({KESTROVA_PROGRAM, "/s"}, desktop.environment(),
                                desktop.folder() + "/kestrova.err"));
        ASSERT_TRUE(eventually([&] { return litInTheMiddle(capture()) > kStarsSeen; }, kQuickly))
            << errors();
        EXPECT_FALSE(saver.waitExit(kStays).has_value()) << errors();
        EXPECT_EQ(xdotool({"key", "a"}), 0);
        expectClosesWithZero(saver);
    }
    {
        SCOPED_TRACE("without DISPLAY");
        ChildProcess saver;
        ASSERT_TRUE(saver.start({KESTROVA_PROGRAM, "/s"}, desktop.environment({"DISPLAY="}),
                                desktop.folder() + "/kestrova-alone.err"));
        const std::optional<int> status = saver.waitExit(kQuickly);
        ASSERT_TRUE(status.has_value());
        EXPECT_NE(*status, 0);
        EXPECT_NE(readWholeFile(desktop.folder() + "/kestrova-alone.err")
                      .find("no layer shell, and no X display is named"),
                  std::string::npos)
            << readWholeFile(desktop.folder() + "/kestrova-alone.err");
    }
}

} // namespace
