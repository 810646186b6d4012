// Kestrova run by the real XScreenSaver daemon under Xvfb, activated and deactivated several
// times. The daemon starts no hack as root, so a test run by root runs it as "nobody". Each hack's
// own buffer swaps are counted by a preloaded counter: the daemon's window may still show the
// previous hack's last picture while the next one starts.
#include <gtest/gtest.h>

#include "tests/x11/swap_counter.h"
#include "tests/x11/x_session.h"
#include "tests/x11/xscreensaver_user.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr int kRounds = 5;
constexpr int kStartBound =
    30000; // ms from activation to its frames on the screen, at nice 10 under load
// ms from deactivation to the hack's end. Idle, it takes under 50 ms; the daemon runs hacks at nice
// 10, so beside other busy tests a frame or a teardown may wait seconds for a core.
constexpr int kEndBound = 10000;
constexpr int kStarsSeen = 20;
constexpr int kFramesSeen = 2; // the new hack is in its frame loop

using Clock = std::chrono::steady_clock;

class UnderXScreenSaver : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        home = x.folder() + "/home";
        std::filesystem::create_directories(home);
        // Beside the program, where the daemon's user can read it.
        const std::string counter = x.folder() + "/program/libswap_counter.so";
        std::filesystem::copy_file(SWAP_COUNTER_LIBRARY, counter);
        std::ofstream(home + "/.xscreensaver")
            << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\nfade: False\n"
               "unfade: False\nsplash: False\nprograms: env LD_PRELOAD="
            << counter << " SWAP_COUNTER_FILE=" << swapFile() << " " << x.programPath()
            << " --root \\n\n";
        // The scene from the first frame (IPResFailures 947), without the connection log.
        std::filesystem::create_directories(home + "/.config/Tavrenith");
        std::ofstream(home + "/.config/Tavrenith/Kestrova.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
               "\"IPResFailures\"=dword:000003b3\n";
        // The daemon's user must reach its home and the program through the session folder.
        ASSERT_TRUE(handToDaemonUser(x, home));
    }
    void TearDown() override { stopDaemon(x, daemon, userEnvironment()); }

    // Swaps of the hack started last (its counter file is made at its first swap).
    std::string swapFile() const { return home + "/swaps"; }

    std::vector<std::string> userEnvironment() const {
        return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_RUNTIME_DIR=" + home,
                "XSCREENSAVER_WINDOW="};
    }
    int asUser(const std::vector<std::string>& argv) {
        return runAsDaemonUser(x, argv, userEnvironment());
    }
    int kestrovaProcesses(std::string* states = nullptr) const {
        return runningProcessesOf(x.programPath(), states);
    }

    XSession x;
    std::string home;
    ChildProcess daemon;
};

TEST_F(UnderXScreenSaver, EachActivationStartsAndDrawsKestrovaAndEachDeactivationEndsItAtOnce) {
    ASSERT_TRUE(startDaemon(x, daemon, userEnvironment())) << daemonLog(x);

    const Window root = DefaultRootWindow(x.display());
    long slowestEnd = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(swapFile());
        ASSERT_EQ(asUser({"xscreensaver-command", "-activate"}), 0);
        ASSERT_TRUE(eventually(
            [&] {
                return kestrovaProcesses() == 1 && readSwapCount(swapFile()).swaps >= kFramesSeen &&
                       x.litPixels(root) > kStarsSeen;
            },
            kStartBound))
            << kestrovaProcesses() << " running, " << readSwapCount(swapFile()).swaps << " frames, "
            << x.litPixels(root) << " lit\n"
            << daemonLog(x);
        ASSERT_EQ(asUser({"xscreensaver-command", "-deactivate"}), 0);
        const auto asked = Clock::now();
        std::string states;
        ASSERT_TRUE(eventually([&] { return kestrovaProcesses() == 0; }, kEndBound))
            << (kestrovaProcesses(&states), states) << daemonLog(x);
        slowestEnd = std::max<long>(
            slowestEnd,
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count());
    }
    std::printf("slowest end after deactivation: %ld ms\n", slowestEnd);
    const std::string log = daemonLog(x);
    EXPECT_EQ(log.find("abnormally"), std::string::npos) << log;
    EXPECT_EQ(log.find("crashed"), std::string::npos) << log;
    EXPECT_NE(log.find("kestrova --root"), std::string::npos) << log;
}

} // namespace
