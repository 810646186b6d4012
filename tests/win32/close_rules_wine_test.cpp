// How a user ends the real Kestrova.scr under Wine, and what does not end it: the pointer, the
// mouse buttons, keys, the focus, F1/F/F5, and the system's power messages (posted by
// window-probe.exe as the system would send them). The monitor power states are read back
// through SystemParametersInfo by another process, as the system keeps them for the session.
#include "tests/win32/wine_fixture.h"
#include "tests/x11/bell_counter.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStaysOpen = 1500; // ms in which a saver that is not to close shows it has not

constexpr unsigned kPowerBroadcast = 0x218; // WM_POWERBROADCAST
constexpr unsigned kPower = 0x48;           // WM_POWER
constexpr unsigned kSysCommand = 0x112;     // WM_SYSCOMMAND
constexpr unsigned kMonitorPower = 0xF170;  // SC_MONITORPOWER

class SaverInput : public WineSaver {
  protected:
    bool stillRunning(ChildProcess& saver) { return !saver.waitExit(kStaysOpen).has_value(); }
    std::optional<int> exitSoon(ChildProcess& saver) { return saver.waitExit(kQuickly); }
    bool post(unsigned message, long long wParam, long long lParam) {
        return probe({kSaverTitle, "post", std::to_string(message), std::to_string(wParam),
                      std::to_string(lParam)}) == 0;
    }
    bool movePointer(int dx, int dy) {
        return wine.x().run({"xdotool", "mousemove_relative", "--", std::to_string(dx),
                             std::to_string(dy)}) == 0;
    }
    // The monitor power-off and low-power states as "<off> <low>".
    std::string powerStates() {
        std::string states;
        probe({"power"}, &states);
        return states.substr(0, states.find_first_of("\r\n"));
    }
};

TEST_F(SaverInput, PointerMotionIsSwallowedInTheFirstSecondAndMoreThanFourPixelsLaterCloses) {
    ASSERT_EQ(wine.x().run({"xdotool", "mousemove", "400", "300"}), 0);
    ChildProcess saver;
    ASSERT_TRUE(wine.start(saver, {"Kestrova.scr", "/s"}));
    ASSERT_NE(waitForWindow(kSaverTitle), static_cast<Window>(None));
    // At once, well within the first second of the saver's clock: far more than 4 pixels.
    const auto moved = Clock::now();
    ASSERT_TRUE(movePointer(20, 0));
    ASSERT_TRUE(movePointer(-20, 0));
    ASSERT_LT(Clock::now() - moved, std::chrono::milliseconds(500));
    EXPECT_TRUE(stillRunning(saver));
    EXPECT_TRUE(stillRunning(saver)); // now well past the first second

    // Back where it started: 3 + 1 pixels keep the saver, the fifth ends it.
    ASSERT_TRUE(movePointer(3, 0));
    EXPECT_TRUE(stillRunning(saver));
    ASSERT_TRUE(movePointer(0, 1));
    EXPECT_TRUE(stillRunning(saver));
    ASSERT_TRUE(movePointer(0, 1));
    EXPECT_EQ(exitSoon(saver), 0);
}

TEST_F(SaverInput, EachMouseButtonAKeyAndAnotherWindowTakingTheFocusEndIt) {
    struct Closer {
        const char* name;
        std::vector<std::string> xdotool; // empty: another program's window takes the focus
    };
    const std::vector<Closer> closers = {
        {"left button", {"xdotool", "click", "1"}},
        {"middle button", {"xdotool", "click", "2"}},
        {"right button", {"xdotool", "click", "3"}},
        {"a key", {"xdotool", "key", "space"}},
        {"focus taken", {}},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        ChildProcess saver;
        const Window window = startFullScreen(saver);
        ASSERT_NE(window, static_cast<Window>(None));
        ASSERT_TRUE(eventually(
            [&] {
                return wine.x().run({"xdotool", "windowfocus", "--sync", hexId(window)}) == 0;
            },
            kQuickly));
        ChildProcess other;
        if (closer.xdotool.empty()) {
            ASSERT_TRUE(wine.start(
                other, {"window-probe.exe", "host", "Other Program", "200", "150", "60"}));
            const Window otherWindow = waitForWindow("Other Program");
            ASSERT_NE(otherWindow, static_cast<Window>(None));
            wine.x().run({"xdotool", "windowfocus", "--sync", hexId(otherWindow)});
        } else {
            ASSERT_EQ(wine.x().run(closer.xdotool), 0);
        }
        EXPECT_EQ(exitSoon(saver), 0);
        if (other.running()) {
            other.signal(SIGTERM);
            other.waitExit(kQuickly);
        }
    }
}

TEST_F(SaverInput, F1AndFOnlyCloseItOnThisWindowsVersionAndOpenNoSheet) {
    for (const char* key : {"F1", "f"}) {
        SCOPED_TRACE(key);
        ChildProcess saver;
        const Window window = startFullScreen(saver);
        ASSERT_NE(window, static_cast<Window>(None));
        EXPECT_EQ(closeWithKey(saver, window, key), 0);
        // The shell's "config" verb on Kestrova.scr would show the sheet and count it in UCC.
        EXPECT_FALSE(eventually([&] { return wine.windowTitled(kSheetTitle) != None; }, 3000));
        EXPECT_EQ(stored("UCC"), "0x0");
    }
}

TEST_F(SaverInput, F5TwiceQuicklyWritesTwoNumberedFilesAndBeepsTwice) {
    BellCounter bell(wine.x().name());
    ASSERT_TRUE(bell.ready());
    auto shots = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(wine.programFolder())) {
            count += entry.path().filename().string().rfind("ksv_screenshot_", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    for (const auto& entry : std::filesystem::directory_iterator(wine.programFolder())) {
        if (entry.path().filename().string().rfind("ksv_screenshot_", 0) == 0) {
            std::filesystem::remove(entry.path());
        }
    }
    ChildProcess saver;
    const Window window = startFullScreen(saver);
    ASSERT_NE(window, static_cast<Window>(None));
    // F5 until one lands shows that the saver has the keyboard (Wine may drop a key before).
    ASSERT_TRUE(eventually(
        [&] {
            wine.typeKey(window, "F5");
            return eventually([&] { return shots() > 0; }, kKeyLands);
        },
        kStarted));
    std::this_thread::sleep_for(std::chrono::milliseconds(kKeyLands)); // a late one lands too
    const int before = shots();
    bell.take();

    ASSERT_EQ(wine.x().run({"xdotool", "key", "--delay", "10", "F5", "F5"}), 0);
    EXPECT_TRUE(eventually([&] { return shots() == before + 2; }, kQuickly)) << shots();
    int rung = 0;
    EXPECT_TRUE(eventually(
        [&] {
            rung += bell.take();
            return rung >= 2;
        },
        kQuickly))
        << rung << " beeps";
    EXPECT_TRUE(stillRunning(saver));
    EXPECT_EQ(shots(), before + 2);
    EXPECT_EQ(rung + bell.take(), 2);
    EXPECT_EQ(closeWithKey(saver, window, "a"), 0);
}

TEST_F(SaverInput, PowerMessagesEndItOnlyAsTheScreenSaverRulesSay) {
    struct Message {
        const char* name;
        unsigned message;
        long long wParam;
        long long lParam;
    };
    // Messages after which the saver runs on: resumes the system announces with bit 0 of lParam
    // set, a power status change that leaves the mains line as it was, a suspend request of the
    // old power message, and the monitor going to low power or on.
    const std::vector<Message> kept = {
        {"resume automatic, announced", kPowerBroadcast, 18, 1},
        {"resume critical, announced", kPowerBroadcast, 6, 1},
        {"resume suspend, announced", kPowerBroadcast, 7, 1},
        {"resume standby, announced", kPowerBroadcast, 8, 1},
        {"power status, mains line unchanged", kPowerBroadcast, 10, 0},
        {"old power message, suspend request", kPower, 1, 0},
        {"monitor to low power", kSysCommand, kMonitorPower, 1},
        {"monitor on", kSysCommand, kMonitorPower, -1},
    };
    // And each of these ends it.
    const std::vector<Message> closing = {
        {"suspend", kPowerBroadcast, 4, 0},
        {"resume suspend, not announced", kPowerBroadcast, 7, 0},
        {"old power message, critical resume", kPower, 3, 0},
        {"monitor off", kSysCommand, kMonitorPower, 2},
    };
    {
        ChildProcess saver;
        ASSERT_NE(startFullScreen(saver), static_cast<Window>(None));
        for (const Message& m : kept) {
            ASSERT_TRUE(post(m.message, m.wParam, m.lParam)) << m.name;
            EXPECT_TRUE(stillRunning(saver)) << m.name;
        }
        ASSERT_TRUE(post(kPowerBroadcast, 4, 0));
        EXPECT_EQ(exitSoon(saver), 0);
    }
    for (const Message& m : closing) {
        SCOPED_TRACE(m.name);
        ChildProcess saver;
        ASSERT_NE(startFullScreen(saver), static_cast<Window>(None));
        ASSERT_TRUE(post(m.message, m.wParam, m.lParam));
        EXPECT_EQ(exitSoon(saver), 0);
    }
}

TEST_F(SaverInput, MonitorPowerSavingIsSwitchedOffWhileItRunsAndOnlyWhatWasOnIsGivenBack) {
    struct Case {
        const char* before; // "<off> <low>" at the start
        uint32_t permit;    // PermitMonitorPowerSaving
        const char* during;
    };
    const std::vector<Case> cases = {
        {"1 1", 0, "0 0"}, {"1 0", 0, "0 0"}, {"0 1", 0, "0 0"},
        {"0 0", 0, "0 0"}, {"1 1", 1, "1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " permit " + std::to_string(c.permit));
        const std::string before = c.before;
        ASSERT_EQ(probe({"power", before.substr(0, 1), before.substr(2, 1)}), 0);
        ASSERT_EQ(powerStates(), before);
        wine.setSaverDword("PermitMonitorPowerSaving", c.permit);
        ChildProcess saver;
        const Window window = startFullScreen(saver);
        ASSERT_NE(window, static_cast<Window>(None));
        EXPECT_EQ(powerStates(), c.during);
        EXPECT_EQ(closeWithKey(saver, window, "a"), 0);
        EXPECT_EQ(powerStates(), before);
    }
    ASSERT_EQ(probe({"power", "0", "0"}), 0);
}

} // namespace
