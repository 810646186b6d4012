// kestrova --idle on a real X server with the real kestrova-idle beside kestrova: on writes the
// autostart entry, stores the minutes and starts the watcher; a new value reaches the running
// watcher; off removes the entry and stops the watcher and keeps the minutes; a value it does not
// take changes nothing.
#include <gtest/gtest.h>

#include "platform/posix/idle_watcher_control.h"
#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kQuickly = 10000;

class IdleSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        // The watcher's lock lies in the session's runtime folder, where this process looks too.
        setenv("XDG_RUNTIME_DIR", x.folder().c_str(), 1);
    }
    void TearDown() override {
        stopIdleWatcher();
        unsetenv("XDG_RUNTIME_DIR");
    }

    struct Run {
        int status = -1;
        std::string said; // standard output and error
    };
    Run idle(const std::vector<std::string>& values,
             const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv = {x.programPath(), "--idle"};
        argv.insert(argv.end(), values.begin(), values.end());
        const std::string said = x.folder() + "/said";
        fs::remove(said);
        ChildProcess kestrova;
        if (!kestrova.start(argv, x.environment(environment), said, said)) {
            return {};
        }
        return {kestrova.waitExit(kQuickly).value_or(-2), readWholeFile(said)};
    }
    std::string entryPath() const { return x.folder() + "/config/autostart/kestrova-idle.desktop"; }
    int watcherPid() {
        int pid = 0;
        return idleWatcherRunning(&pid) ? pid : 0;
    }

    XSession x;
};

TEST_F(IdleSwitch, OnStartsTheWatcherANewValueReachesItOffStopsItAndKeepsTheMinutes) {
    Run run = idle({"5"});
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_NE(run.said.find("after 5 minutes of inactivity"), std::string::npos) << run.said;
    const std::string entry = readWholeFile(entryPath());
    EXPECT_NE(entry.find("\nExec=\"" + x.programFolder() + "/kestrova-idle\"\n"), std::string::npos)
        << entry;
    // Only the minutes: the command is no run of the saver, which writes back every value.
    EXPECT_EQ(x.settingsFile(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
                                "\"IdleMinutes\"=dword:00000005\n");
    const int watcher = watcherPid();
    ASSERT_NE(watcher, 0);

    // Again with other minutes: the same watcher, told to read them (a SIGHUP it did not take
    // would have ended it), and no second one.
    run = idle({"7"});
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_NE(run.said.find("the running idle watcher took the new time"), std::string::npos)
        << run.said;
    EXPECT_NE(x.settingsFile().find("\"IdleMinutes\"=dword:00000007"), std::string::npos);
    EXPECT_EQ(watcherPid(), watcher);
    EXPECT_EQ(runningProcessesOf(x.programFolder() + "/kestrova-idle"), 1);

    run = idle({"off"});
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_NE(run.said.find("7 minutes, is kept"), std::string::npos) << run.said;
    EXPECT_FALSE(fs::exists(entryPath()));
    EXPECT_EQ(watcherPid(), 0);
    EXPECT_NE(x.settingsFile().find("\"IdleMinutes\"=dword:00000007"), std::string::npos);

    // Off once more has nothing to do; on again starts a new watcher.
    run = idle({"off"});
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_NE(run.said.find("was not set to start by itself"), std::string::npos) << run.said;
    run = idle({"120"});
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_TRUE(fs::exists(entryPath()));
    EXPECT_NE(watcherPid(), 0);
    EXPECT_NE(x.settingsFile().find("\"IdleMinutes\"=dword:00000078"), std::string::npos);
}

// Outside a desktop session (a terminal with no display) there is nothing to watch now: the entry
// is written for the next session and the command says how to find out more.
TEST_F(IdleSwitch, WhereTheWatcherCannotWatchTheEntryStaysForTheNextSessionAndItSaysSo) {
    const Run run = idle(
        {"5"}, {"DISPLAY=", "WAYLAND_DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=", "XDG_SESSION_TYPE="});
    EXPECT_EQ(run.status, 1) << run.said;
    EXPECT_NE(run.said.find("could not watch this one: run " + x.programFolder() +
                            "/kestrova-idle to see why"),
              std::string::npos)
        << run.said;
    EXPECT_TRUE(fs::exists(entryPath()));
    EXPECT_NE(x.settingsFile().find("\"IdleMinutes\"=dword:00000005"), std::string::npos);
    EXPECT_EQ(watcherPid(), 0);
}

TEST_F(IdleSwitch, AValueOutOfRangeOrNotANumberIsRefusedAndChangesNothing) {
    struct Case {
        std::vector<std::string> values;
        const char* given;
    };
    const std::vector<Case> cases = {
        {{}, "given nothing"},
        {{"0"}, "given \"0\""},
        {{"121"}, "given \"121\""},
        {{"abc"}, "given \"abc\""},
        {{"-5"}, "given \"-5\""},
        {{"5min"}, "given \"5min\""},
        {{""}, "given \"\""},
        {{"99999999999999999999"}, "given \"99999999999999999999\""},
        {{"5", "6"}, "given more than one value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const Run run = idle(c.values);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.said.find("--idle takes the minutes of inactivity before the saver starts, "
                                "1 to 120, or off; it was " +
                                std::string(c.given) + ". Nothing was changed."),
                  std::string::npos)
            << run.said;
        EXPECT_FALSE(fs::exists(x.folder() + "/config")) << "a settings file or entry was made";
        EXPECT_EQ(watcherPid(), 0);
    }
}

} // namespace
