// The control that the saver's --idle switch and the settings sheet use: it starts the real
// kestrova-idle beside this program (in the build's bin folder) on an Xvfb of its own, detached,
// finds it by its lock, asks it to read its minutes again, and stops it.
#include <gtest/gtest.h>

#include "platform/posix/idle_watcher_control.h"
#include "tests/x11/x_session.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kQuickly = 10000;

class IdleWatcherControl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready());
        // The watcher gets this process's environment: the test's own session.
        setenv("DISPLAY", x.name().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", x.folder().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (x.folder() + "/config").c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("KESTROVA_TEST_IDLE_MS");
        x.writeSettings("\"IdleMinutes\"=dword:00000001\n");
    }
    void TearDown() override { stopIdleWatcher(); }

    static std::string programOf(int pid) {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error)
            .filename()
            .string();
    }
    // No watcher, and no process that started one, is left for this process to reap (Xvfb is
    // its only child).
    static bool noChildLeft() {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string pid, name, state;
            pid_t parent = 0;
            if (stat >> pid >> name >> state >> parent && parent == getpid() &&
                name == "(kestrova-idle)") {
                return false;
            }
        }
        return true;
    }

    XSession x;
};

TEST_F(IdleWatcherControl, StartsOneDetachedWatcherThatAStopEnds) {
    EXPECT_FALSE(idleWatcherRunning());
    ASSERT_TRUE(startIdleWatcher());
    int pid = 0;
    ASSERT_TRUE(idleWatcherRunning(&pid));
    EXPECT_EQ(programOf(pid), "kestrova-idle");
    EXPECT_NE(getppid(), pid);
    EXPECT_TRUE(noChildLeft()) << "the watcher, or the process that started it, is ours to reap";

    // Started again (the switch run twice): the same one stays.
    ASSERT_TRUE(startIdleWatcher());
    int again = 0;
    EXPECT_TRUE(idleWatcherRunning(&again));
    EXPECT_EQ(again, pid);
    EXPECT_TRUE(noChildLeft());

    EXPECT_TRUE(stopIdleWatcher());
    EXPECT_FALSE(idleWatcherRunning());
    EXPECT_TRUE(eventually([&] { return programOf(pid) != "kestrova-idle"; }, kQuickly));
}

TEST_F(IdleWatcherControl, AReloadMakesTheWatcherReadItsMinutesAgain) {
    ASSERT_TRUE(startIdleWatcher());
    EXPECT_TRUE(reloadIdleWatcher());
    EXPECT_TRUE(idleWatcherRunning()) << "a reload of good minutes keeps it watching";
    // Minutes it refuses on reading them again end it: it did read them.
    x.writeSettings("\"IdleMinutes\"=dword:00000000\n");
    EXPECT_TRUE(reloadIdleWatcher());
    EXPECT_TRUE(eventually([] { return !idleWatcherRunning(); }, kQuickly));
}

TEST_F(IdleWatcherControl, AStartThatCannotWatchSaysSoAndLeavesNoneRunning) {
    struct Case {
        const char* what;
        const char* settings;
        bool display;
    } cases[] = {
        {"minutes out of range", "\"IdleMinutes\"=dword:00000079\n", true},
        {"no desktop that tells idle", "\"IdleMinutes\"=dword:00000005\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x.writeSettings(c.settings);
        if (!c.display) {
            unsetenv("DISPLAY");
        }
        EXPECT_FALSE(startIdleWatcher());
        EXPECT_FALSE(idleWatcherRunning());
        EXPECT_TRUE(noChildLeft());
        setenv("DISPLAY", x.name().c_str(), 1);
    }
    // Nothing to stop or reload.
    EXPECT_TRUE(stopIdleWatcher());
    EXPECT_FALSE(reloadIdleWatcher());
}

} // namespace
