// kestrova-idle on KDE Plasma's compositor (a real headless KWin 5.27, ext_idle_notifier_v1): the
// saver covers the output after the idle time, a key through KWin's own input path ends it, it
// comes back; a window holding an idle inhibitor keeps it away. Captures are what KWin shows.
#include <gtest/gtest.h> // before Xlib's macros

#include "tests/desktop/kwin_session.h"
#include "tests/idle/idle_watcher_run.h"
#include "tests/x11/xscreensaver_user.h"

#include <csignal>

namespace {

// The inhibiting window's fill colour without its top byte, which its pixel format ignores; the
// two must change together.
constexpr uint32_t kInhibitingWindow = 0xc04020;
constexpr int kIdleMs = 4000;
constexpr int kSaverBound = 30000;
constexpr int kQuickly = 20000;
constexpr int kStarsSeen = 20;
constexpr char kSceneAtOnce[] = "\"IPResFailures\"=dword:000003b3\n";
class IdleWatcherOnKwin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kwin.ready()) << kwin.kwinLog();
        kwin.writeSettings(kSceneAtOnce);
        // The watcher starts the saver from its own folder, so the copy must lie beside this
        // session's kestrova.
        watcherPath = copyWatcherBeside(kwin.programPath("kestrova"));
    }
    bool startWatcher(ChildProcess& watcher) {
        return kwin.start(watcher, {watcherPath},
                          {"KESTROVA_TEST_IDLE_MS=" + std::to_string(kIdleMs)}, "idle");
    }
    bool watching() { return kwin.log("idle").find("watching") != std::string::npos; }
    std::string logs() { return kwin.log("idle") + kwin.log("inhibitor"); }
    // The saver's stars over the output, nothing of the inhibiting window.
    bool covered() {
        // An empty capture counts as not covered, so a failed one can't pass for a dark screen.
        // One pixel left of the inhibiting window is enough to refuse it.
        const Capture shown = kwin.capture();
        return !shown.rgb.empty() && shown.count(kInhibitingWindow) == 0 &&
               shown.litInTheMiddle() > kStarsSeen;
    }
    // Looks at processes, not the picture: it turns true even when a saver has started but hasn't
    // drawn yet.
    bool saverRuns() { return runningProcessesOf(kwin.programPath("kestrova-wayland")) > 0; }

    KwinSession kwin{KwinOptions{.width = 640, .height = 360}};
    std::string watcherPath;
};

TEST_F(IdleWatcherOnKwin, IdleCoversTheOutputAKeyEndsTheSaverAndItComesBack) {
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    ASSERT_TRUE(eventually([&] { return watching(); }, kQuickly)) << logs();
    // watching() accepts any log line with that word, so the protocol in use is checked
    // separately.
    EXPECT_NE(kwin.log("idle").find("ext_idle_notifier_v1"), std::string::npos) << logs();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(eventually([&] { return covered(); }, kSaverBound)) << "round " << round << "\n"
                                                                        << logs();
        bool ended = false;
        for (int press = 0; press < 3 && !ended; ++press) {
            EXPECT_TRUE(kwin.pressKey());
            ended = eventually([&] { return !saverRuns(); }, 3000);
        }
        ASSERT_TRUE(ended) << "round " << round << "\n" << logs();
    }
    EXPECT_TRUE(watcher.running()) << logs();
}

TEST_F(IdleWatcherOnKwin, AWindowHoldingAnIdleInhibitorKeepsTheSaverAway) {
    ChildProcess window;
    ASSERT_TRUE(kwin.start(window, {KESTROVA_TEST_INHIBITOR}, {}, "inhibitor"));
    // The window requests its inhibitor before it commits its picture, so once its colour shows,
    // the inhibitor request has already reached KWin. Only then may the watcher start counting.
    ASSERT_TRUE(eventually([&] { return kwin.capture().count(kInhibitingWindow) > 0; }, kQuickly))
        << logs();
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    ASSERT_TRUE(eventually([&] { return watching(); }, kQuickly)) << logs();
    // Waits out 3 x 4000 = 12000 ms, in which not even a saver process may appear.
    EXPECT_FALSE(eventually([&] { return saverRuns(); }, kIdleMs * 3)) << logs();
    // Shows that the window was still there at the end of the wait, so the inhibitor hadn't gone
    // early.
    EXPECT_GT(kwin.capture().count(kInhibitingWindow), 0);
    // Ending the process closes its Wayland connection, and the inhibitor goes with it; the saver
    // must then come without any key.
    window.signal(SIGTERM);
    window.waitExit(kQuickly);
    EXPECT_TRUE(eventually([&] { return covered(); }, kSaverBound)) << logs();
}

} // namespace
