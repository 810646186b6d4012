// kestrova-idle on an X server with no screen saver daemon (Xvfb, the SYNC extension's IDLETIME
// counter): the real saver comes after the idle time, goes on a key, comes back; resets keep it
// away; XScreenSaver's and MATE's daemons keep the watcher out; a locked screen and Plasma's
// inhibitions (stand-ins on a bus of the test's own) keep the saver away; one watcher per session;
// bad minutes; a lost server.
#include <gtest/gtest.h>

#include "tests/idle/idle_watcher_run.h"
#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr int kIdleMs = 1500;
constexpr int kSaverBound = 30000; // ms for the saver's first frames, beside other busy tests
constexpr int kQuickly = 10000;
constexpr int kStarsSeen = 20;

class IdleWatcherOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        watcherPath = copyWatcherBeside(x.programPath());
    }

    bool startWatcher(ChildProcess& watcher, const std::vector<std::string>& extra = {},
                      const std::string& log = "idle.err") {
        std::vector<std::string> environment = {"KESTROVA_TEST_IDLE_MS=" + std::to_string(kIdleMs)};
        environment.insert(environment.end(), extra.begin(), extra.end());
        return watcher.start({watcherPath}, x.environment(environment), x.folder() + "/" + log);
    }
    std::string watcherLog(const std::string& log = "idle.err") const {
        return readWholeFile(x.folder() + "/" + log);
    }

    Window saverWindow() { return x.topLevel("Screen Saver"); }
    // The saver's window over the whole screen, showing its scene.
    bool saverCovers() {
        const Window window = saverWindow();
        XWindowAttributes attributes;
        return window != None && XGetWindowAttributes(x.display(), window, &attributes) &&
               attributes.map_state == IsViewable && attributes.width == 640 &&
               attributes.height == 480 && x.litPixels(window) > kStarsSeen;
    }
    int savers() const { return runningProcessesOf(x.programPath()); }

    // A session bus of the test's own; its DBUS_SESSION_BUS_ADDRESS=... pair, empty on failure.
    std::string startPrivateBus(ChildProcess& bus) {
        if (!bus.start({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                       x.environment(), x.folder() + "/bus.err", x.folder() + "/bus.out")) {
            return {};
        }
        std::string address;
        eventually(
            [&] {
                address = readWholeFile(x.folder() + "/bus.out");
                return address.find('\n') != std::string::npos;
            },
            kQuickly);
        return address.empty()
                   ? std::string()
                   : "DBUS_SESSION_BUS_ADDRESS=" + address.substr(0, address.find('\n'));
    }
    // A stand-in owning `service` on that bus (tests/idle/desktop_service_stand_in.cpp).
    bool startStandIn(ChildProcess& service, const char* name, const std::string& busVariable) {
        const std::string out = x.folder() + "/service.out";
        std::filesystem::remove(out);
        return service.start({KESTROVA_TEST_STAND_IN, name}, x.environment({busVariable}),
                             x.folder() + "/service.err", out) &&
               eventually([&] { return readWholeFile(out) == "ready\n"; }, kQuickly);
    }

    XSession x;
    std::string watcherPath;
};

TEST_F(IdleWatcherOnX, IdleStartsTheSaverOverTheScreenAKeyEndsItAndItComesBack) {
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(eventually([&] { return saverCovers(); }, kSaverBound))
            << "round " << round << "\n"
            << watcherLog() << x.saverErrors();
        EXPECT_EQ(savers(), 1);
        // As a person does when the first press seems lost: again, a moment later.
        bool ended = false;
        for (int press = 0; press < 3 && !ended; ++press) {
            EXPECT_EQ(x.run({"xdotool", "key", "a"}), 0);
            ended = eventually([&] { return savers() == 0; }, 1500);
        }
        ASSERT_TRUE(ended) << "round " << round << "\n" << watcherLog() << x.saverErrors();
    }
    EXPECT_TRUE(watcher.running()) << watcherLog();
    EXPECT_NE(watcherLog().find("watching through the X server (SYNC IDLETIME)"), std::string::npos)
        << watcherLog();
}

TEST_F(IdleWatcherOnX, ScreenSaverResetsKeepTheSaverAwayUntilTheyStop) {
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    // What a video player does while it plays (xdg-screensaver reset does the same call).
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(x.run({"xset", "s", "reset"}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs / 3));
        ASSERT_EQ(savers(), 0) << "after " << i << " resets\n" << watcherLog();
    }
    EXPECT_TRUE(eventually([&] { return saverCovers(); }, kSaverBound)) << watcherLog();
}

TEST_F(IdleWatcherOnX, StaysOutWhereXScreenSaverRunsTheSessionsSaver) {
    const std::string home = x.folder() + "/home";
    std::filesystem::create_directories(home);
    std::ofstream(home + "/.xscreensaver") << "mode: blank\ntimeout: 0:30:00\nlock: False\n";
    ASSERT_TRUE(handToDaemonUser(x, home));
    const std::vector<std::string> user = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                           "XDG_RUNTIME_DIR=" + home};
    ChildProcess daemon;
    ASSERT_TRUE(startDaemon(x, daemon, user)) << daemonLog(x);
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher));
    EXPECT_EQ(watcher.waitExit(kQuickly), 0);
    EXPECT_NE(watcherLog().find("XScreenSaver runs this session's screen saver"), std::string::npos)
        << watcherLog();
    stopDaemon(x, daemon, user);
}

TEST_F(IdleWatcherOnX, ASecondWatcherLeavesTheFirstAndSaysWhichRuns) {
    ChildProcess first;
    ASSERT_TRUE(startWatcher(first));
    ASSERT_TRUE(
        eventually([&] { return watcherLog().find("watching") != std::string::npos; }, kQuickly));
    ChildProcess second;
    ASSERT_TRUE(startWatcher(second, {}, "second.err"));
    EXPECT_EQ(second.waitExit(kQuickly), 0);
    EXPECT_NE(watcherLog("second.err")
                  .find("kestrova-idle: already running (pid " + std::to_string(first.pid()) + ")"),
              std::string::npos)
        << watcherLog("second.err");
    EXPECT_TRUE(first.running());
}

TEST_F(IdleWatcherOnX, StopSignalsEndItByThatSignalAndALostServerEndsItWithAWord) {
    for (int number : {SIGTERM, SIGINT}) {
        ChildProcess watcher;
        ASSERT_TRUE(startWatcher(watcher));
        ASSERT_TRUE(eventually([&] { return watcherLog().find("watching") != std::string::npos; },
                               kQuickly));
        watcher.signal(number);
        EXPECT_EQ(watcher.waitExit(kQuickly), -1);
        EXPECT_EQ(watcher.endSignal(), number);
    }
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher, {}, "lost.err"));
    ASSERT_TRUE(eventually(
        [&] { return watcherLog("lost.err").find("watching") != std::string::npos; }, kQuickly));
    x.killServer();
    EXPECT_EQ(watcher.waitExit(kQuickly), 0);
    EXPECT_NE(watcherLog("lost.err").find("went away; ending"), std::string::npos)
        << watcherLog("lost.err");
}

// MATE's own screen saver, found by its name on the session bus, runs the session's saver.
TEST_F(IdleWatcherOnX, StaysOutWhereMatesScreenSaverRunsTheSessionsSaver) {
    ChildProcess bus;
    const std::string busVariable = startPrivateBus(bus);
    ASSERT_FALSE(busVariable.empty());
    const std::string home = x.folder() + "/mate-home";
    std::filesystem::create_directories(home);
    const std::vector<std::string> mate =
        x.environment({busVariable, "HOME=" + home, "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"});
    ChildProcess daemon;
    ASSERT_TRUE(daemon.start({"mate-screensaver", "--no-daemon"}, mate, x.folder() + "/mate.err"));
    // Its own command answers once the daemon has its name on the bus.
    const auto answers = [&] {
        ChildProcess query;
        const std::string out = x.folder() + "/mate-query.out";
        return query.start({"mate-screensaver-command", "--query"}, mate,
                           x.folder() + "/mate-query.err", out) &&
               query.waitExit(kQuickly) == 0 &&
               readWholeFile(out).find("The screensaver is") != std::string::npos;
    };
    ASSERT_TRUE(eventually(answers, kQuickly)) << readWholeFile(x.folder() + "/mate.err");
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher, {busVariable}));
    EXPECT_EQ(watcher.waitExit(kQuickly), 0);
    EXPECT_NE(watcherLog().find("MATE's screen saver runs this session's screen saver"),
              std::string::npos)
        << watcherLog();
    EXPECT_EQ(savers(), 0);
    daemon.signal(SIGTERM);
    daemon.waitExit(kQuickly);
    bus.signal(SIGTERM);
}

// The desktop's lock and Plasma's inhibitions (kept by PowerDevil, where KWin's idle protocols do
// not see them) are asked when idle comes.
TEST_F(IdleWatcherOnX, ALockedScreenOrAPlasmaInhibitionKeepsTheSaverAway) {
    ChildProcess bus;
    const std::string busVariable = startPrivateBus(bus);
    ASSERT_FALSE(busVariable.empty());
    const struct Case {
        const char* service;
        const char* said; // by the watcher
    } cases[] = {
        {"org.gnome.ScreenSaver", "idle, but the screen is locked: no saver this time"},
        {"org.freedesktop.ScreenSaver", "idle, but the screen is locked: no saver this time"},
        {"org.kde.Solid.PowerManagement.PolicyAgent",
         "idle, but an application inhibits the screen saver: no saver this time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        ChildProcess service;
        ASSERT_TRUE(startStandIn(service, c.service, busVariable));
        const std::string log = std::string("service-") + c.service + ".err";
        ChildProcess watcher;
        ASSERT_TRUE(startWatcher(watcher, {busVariable}, log));
        EXPECT_TRUE(eventually([&] { return watcherLog(log).find(c.said) != std::string::npos; },
                               kSaverBound))
            << watcherLog(log);
        EXPECT_EQ(savers(), 0);
        watcher.signal(SIGTERM);
        watcher.waitExit(kQuickly);
        service.signal(SIGTERM);
        service.waitExit(kQuickly);
    }
    bus.signal(SIGTERM);
}

// A film that ends while the user is away: once Plasma's last inhibition is gone the watcher counts
// anew, and the saver comes after the wait without any input.
TEST_F(IdleWatcherOnX, WhenPlasmasLastInhibitionEndsWhileTheUserIsAwayTheSaverComesAfterTheWait) {
    ChildProcess bus;
    const std::string busVariable = startPrivateBus(bus);
    ASSERT_FALSE(busVariable.empty());
    ChildProcess agent;
    ASSERT_TRUE(startStandIn(agent, "org.kde.Solid.PowerManagement.PolicyAgent", busVariable));
    ChildProcess watcher;
    ASSERT_TRUE(startWatcher(watcher, {busVariable}));
    ASSERT_TRUE(eventually(
        [&] { return watcherLog().find("an application inhibits") != std::string::npos; },
        kSaverBound))
        << watcherLog();
    EXPECT_EQ(savers(), 0);
    ChildProcess release;
    ASSERT_TRUE(
        release.start({"dbus-send", "--session", "--print-reply",
                       "--dest=org.kde.Solid.PowerManagement.PolicyAgent",
                       "/org/kde/Solid/PowerManagement/PolicyAgent",
                       "org.kde.Solid.PowerManagement.PolicyAgent.ReleaseInhibition", "uint32:1"},
                      x.environment({busVariable}), x.folder() + "/release.err"));
    ASSERT_EQ(release.waitExit(kQuickly), 0) << readWholeFile(x.folder() + "/release.err");
    EXPECT_TRUE(eventually([&] { return saverCovers(); }, kSaverBound)) << watcherLog();
    agent.signal(SIGTERM);
    bus.signal(SIGTERM);
}

// IdleMinutes as the settings hold it: read only, whatever it holds.
TEST_F(IdleWatcherOnX, IdleMinutesOutOfRangeAreRefusedAndTheSettingsAreOnlyRead) {
    struct Case {
        const char* lines; // value lines under the saver's key; empty: no file at all
        int status;        // of the watcher; -2: still watching
    } cases[] = {
        {"\"IdleMinutes\"=dword:00000000\n", 2},  {"\"IdleMinutes\"=dword:00000079\n", 2},  // 121
        {"\"IdleMinutes\"=\"5\"\n", 2},           {"\"IdleMinutes\"=dword:00000078\n", -2}, // 120
        {"\"IdleMinutes\"=dword:00000001\n", -2}, {"", -2}, // missing: 10 minutes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::error_code ignored;
        std::filesystem::remove_all(x.folder() + "/config", ignored);
        if (c.lines[0] != '\0') {
            x.writeSettings(c.lines);
        }
        const auto before = filesUnder(x.folder() + "/config");
        ChildProcess watcher;
        ASSERT_TRUE(watcher.start({watcherPath}, x.environment({"KESTROVA_TEST_IDLE_MS="}),
                                  x.folder() + "/minutes.err"));
        if (c.status == -2) {
            ASSERT_TRUE(eventually(
                [&] { return watcherLog("minutes.err").find("watching") != std::string::npos; },
                kQuickly))
                << watcherLog("minutes.err");
            watcher.signal(SIGTERM);
            watcher.waitExit(kQuickly);
        } else {
            EXPECT_EQ(watcher.waitExit(kQuickly), c.status);
            EXPECT_NE(watcherLog("minutes.err").find("not a number of minutes from 1 to 120"),
                      std::string::npos)
                << watcherLog("minutes.err");
        }
        EXPECT_EQ(filesUnder(x.folder() + "/config"), before);
    }
}

} // namespace
