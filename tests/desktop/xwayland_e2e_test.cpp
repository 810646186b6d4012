// The full-screen saver through Xwayland on GNOME's compositor (mutter, headless): its window
// covers the monitor and stays until input, by the same close rules as on X11.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/desktop/mutter_session.h"
#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kStarsSeen = 20;  // lit pixels that mean the star field is on screen
constexpr int kQuickly = 20000; // ms for a start under a loaded machine
constexpr int kSettle = 400;    // ms to let input that must change nothing arrive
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
    // Starts the saver for the X11 host (no Wayland socket named) and waits for its stars.
    void startFullScreen(ChildProcess& saver) {
        ASSERT_TRUE(saver.start({KESTROVA_PROGRAM, "/s"}, desktop.environment({"WAYLAND_DISPLAY="}),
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

} // namespace
