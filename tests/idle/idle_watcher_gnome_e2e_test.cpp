// kestrova-idle on GNOME's compositor (headless mutter on a session bus of its own): mutter's idle
// monitor starts the saver, which comes through Xwayland over the monitor; a key typed through
// mutter's RemoteDesktop ends it; it comes back; a session manager holding idle inhibited
// (as GNOME's does while a video plays) keeps it away.
#include <gtest/gtest.h> // before Xlib's macros

#include "tests/desktop/mutter_session.h"
#include "tests/desktop/remote_desktop_input.h"
#include "tests/x11/xscreensaver_user.h"

#include <X11/Xutil.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Handed to the watcher as its idle time through KESTROVA_TEST_IDLE_MS; the inhibited test's
// waiting time is a multiple of it, so changing it changes both.
constexpr int kIdleMs = 3000;
constexpr int kSaverBound = 30000;
constexpr int kQuickly = 10000;
// Strictly more lit pixels than this must show: 20 are not enough, 21 are. A mapped window that is
// still black therefore doesn't count as the saver.
constexpr int kStarsSeen = 20;
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";

// Walks only the direct children of the root window and takes the first one whose name is exactly
// "Screen Saver". Gives None when the tree can't be read or no name matches.
Window saverWindowOf(Display* display) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; ++i) {
            char* name = nullptr;
            // A window without a name makes XFetchName return zero and is passed over; a name it
            // does give belongs to the caller and is freed once compared.
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                found = std::strcmp(name, "Screen Saver") == 0 ? children[i] : None;
                XFree(name);
            }
        }
        XFree(children);
    }
    return found;
}

class IdleWatcherOnGnome : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running. The bus address has to be taken
    // before environment() is used, and the settings are written before a watcher can start.
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << desktop.log();
        bus = "DBUS_SESSION_BUS_ADDRESS=" + desktop.busAddress();
        // Its keyboard and pointer are there before any program under test.
        input = std::make_unique<RemoteDesktopInput>(desktop.busAddress());
        ASSERT_TRUE(input->ready()) << input->error();
        std::filesystem::create_directories(desktop.folder() + "/config/Tavrenith");
        std::ofstream(desktop.folder() + "/config/Tavrenith/Kestrova.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
            << kSceneAtOnce;
    }
    std::vector<std::string> environment() const {
        return desktop.environment({bus, "KESTROVA_TEST_IDLE_MS=" + std::to_string(kIdleMs)});
    }
    bool startWatcher(ChildProcess& watcher) {
        return watcher.start({KESTROVA_IDLE_PROGRAM}, environment(),
                             desktop.folder() + "/idle.err");
    }
    std::string logs() const { return readWholeFile(desktop.folder() + "/idle.err"); }
    bool watching() const { return logs().find("watching through GNOME") != std::string::npos; }
    // The saver's window over the whole monitor with its stars (Xwayland under mutter is rootless:
    // the saver's own window is read).
    bool saverCovers() {
        const Window window = saverWindowOf(desktop.display());
        XWindowAttributes attributes{};
        // The order matters: without a window there is nothing to ask about, and the attributes
        // are read only once the call has filled them. A window of 640 x 479 would already fail.
        if (window == None || !XGetWindowAttributes(desktop.display(), window, &attributes) ||
            attributes.map_state != IsViewable || attributes.width != kWidth ||
            attributes.height != kHeight) {
            return false;
        }
        const WindowPixels pixels = readWindowPixels(desktop.display(), window);
        int lit = 0;
        // Any pixel that isn't pure black counts as lit, however dim.
        for (unsigned long pixel : pixels.rgb) {
            lit += pixel != 0 ? 1 : 0;
        }
        return lit > kStarsSeen;
    }
    // Also true before the saver has come for the first time, so a test that wants to see it end
    // must first wait for saverCovers().
    bool saverGone() { return saverWindowOf(desktop.display()) == None; }

    // Declared before `input` so that it is destroyed after it: the input object goes while the
    // session it was made for still exists.
    MutterSession desktop{kWidth, kHeight};
    std::string bus;
    std::unique_ptr<RemoteDesktopInput> input;
};

TEST_F(IdleWatcherOnGnome, IdleBringsTheSaverOverTheMonitorAKeyEndsItAndItComesBack) {
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    ASSERT_TRUE(eventually([&] { return watching(); }, kQuickly)) << logs();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(eventually([&] { return saverCovers(); }, kSaverBound))
            << "round " << round << "\n"
            << logs();
        bool ended = false;
        // A press that has no effect within 3000 ms is repeated, at most three times; once the
        // saver is gone no further key is sent.
        for (int press = 0; press < 3 && !ended; ++press) {
            EXPECT_TRUE(input->pressKey()) << input->error();
            ended = eventually([&] { return saverGone(); }, 3000);
        }
        ASSERT_TRUE(ended) << "round " << round << "\n" << logs();
    }
    EXPECT_TRUE(watcher.running()) << logs();
}

TEST_F(IdleWatcherOnGnome, ASessionManagerHoldingIdleInhibitedKeepsTheSaverAway) {
    ChildProcess manager;
    ASSERT_TRUE(manager.start({KESTROVA_TEST_STAND_IN, "org.gnome.SessionManager"}, environment(),
                              desktop.folder() + "/manager.err",
                              desktop.folder() + "/manager.out"));
    ASSERT_TRUE(eventually(
        [&] { return readWholeFile(desktop.folder() + "/manager.out") == "ready\n"; }, kQuickly))
        << readWholeFile(desktop.folder() + "/manager.err");
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    ASSERT_TRUE(eventually([&] { return watching(); }, kQuickly)) << logs();
    // Passes only by waiting the time out: 4 x 3000 = 12000 ms without a saver window of any size.
    // The looser check is deliberate in effect, since even a window that isn't covering fails the
    // test.
    EXPECT_FALSE(eventually([&] { return !saverGone(); }, kIdleMs * 4)) << logs();
    // Without this, a watcher that had died would pass as one that was kept from starting the
    // saver.
    EXPECT_TRUE(watcher.running()) << logs();
}

} // namespace
