// kestrova-idle on a real headless sway (org_kde_kwin_idle): the saver covers the output after the
// idle time, a key typed through the compositor ends it, it comes back; a window holding an idle
// inhibitor keeps it away; a lost compositor ends the watcher. Captures are what the output shows.
#include <gtest/gtest.h> // before Xlib's macros

#include "tests/idle/idle_watcher_run.h"
#include "tests/wayland/sway_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <csignal>

namespace {

constexpr uint32_t kBackground = 0x3060a0;
constexpr uint32_t kInhibitingWindow = 0xc04020;
constexpr int kIdleMs = 1500;
constexpr int kSaverBound = 20000;
constexpr int kQuickly = 10000;

bool covered(const Capture& capture) {
    return !capture.rgb.empty() && capture.count(kBackground) == 0 &&
           capture.count(kInhibitingWindow) == 0;
}
bool desktopShows(const Capture& capture) {
    return !capture.rgb.empty() && capture.count(kBackground) > 0;
}

class IdleWatcherOnSway : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << readWholeFile(sway.folder() + "/sway.log");
        watcherPath = copyWatcherBeside(sway.programPath("kestrova"));
    }
    bool startWatcher(ChildProcess& watcher, int idleMs = kIdleMs) {
        return sway.start(watcher, {watcherPath},
                          {"KESTROVA_TEST_IDLE_MS=" + std::to_string(idleMs)}, "idle");
    }
    bool watching() { return sway.log("idle").find("watching") != std::string::npos; }
    // The saver's processes, to tell one that does not come from one that does not show.
    std::string savers() {
        std::string states;
        for (const char* program : {"kestrova", "kestrova-wayland"}) {
            runningProcessesOf(sway.programPath(program), &states);
        }
        return "saver processes:\n" + states;
    }
    std::string logs() { return sway.log("idle") + sway.log("inhibitor"); }

    SwaySession sway{SwayOptions{.width = 640, .height = 360, .background = kBackground}};
    std::string watcherPath;
};

TEST_F(IdleWatcherOnSway, IdleCoversTheOutputAKeyEndsTheSaverAndItComesBack) {
    ChildProcess watcher;
    // Long enough that the desktop shows a while between the saver's end and its return.
    ASSERT_TRUE(startWatcher(watcher, 4000));
    ASSERT_TRUE(eventually([&] { return watching(); }, kQuickly)) << logs();
    EXPECT_NE(sway.log("idle").find("org_kde_kwin_idle"), std::string::npos) << logs();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(eventually([&] { return covered(sway.capture("HEADLESS-1")); }, kSaverBound))
            << "round " << round << "\n"
            << logs() << savers();
        // As a person does when the first press seems lost: again, a moment later.
        bool ended = false;
        for (int press = 0; press < 3 && !ended; ++press) {
            EXPECT_EQ(sway.run({"wtype", "-s", "400", "q"}), 0);
            ended = eventually([&] { return desktopShows(sway.capture("HEADLESS-1")); }, 3000);
        }
        ASSERT_TRUE(ended) << "round " << round << "\n" << logs() << savers();
    }
    EXPECT_TRUE(watcher.running()) << logs();
}

TEST_F(IdleWatcherOnSway, AWindowHoldingAnIdleInhibitorKeepsTheSaverAwayUntilItCloses) {
    ChildProcess window;
    ASSERT_TRUE(sway.start(window, {KESTROVA_TEST_INHIBITOR}, {}, "inhibitor"));
    ASSERT_TRUE(eventually([&] { return sway.capture("HEADLESS-1").count(kInhibitingWindow) > 0; },
                           kQuickly))
        << logs();
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    ASSERT_TRUE(eventually([&] { return watching(); }, kQuickly)) << logs();
    // Three idle times and more: the saver would have come twice over.
    EXPECT_FALSE(eventually([&] { return covered(sway.capture("HEADLESS-1")); }, kIdleMs * 4))
        << logs();
    window.signal(SIGTERM);
    window.waitExit(kQuickly);
    EXPECT_TRUE(eventually([&] { return covered(sway.capture("HEADLESS-1")); }, kSaverBound))
        << logs();
}

TEST_F(IdleWatcherOnSway, ALostCompositorEndsTheWatcherWithAWord) {
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    ASSERT_TRUE(eventually([&] { return watching(); }, kQuickly)) << logs();
    sway.killCompositor();
    EXPECT_EQ(watcher.waitExit(kQuickly), 0);
    EXPECT_NE(sway.log("idle").find("the connection to the Wayland compositor (org_kde_kwin_idle) "
                                    "went away; ending"),
              std::string::npos)
        << logs();
}

} // namespace
