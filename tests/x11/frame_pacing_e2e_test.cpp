// The real kestrova under Xvfb, its frames counted at the buffer swap by a preloaded counter:
// paced to the display's refresh with VsyncEnabled 1 (Xvfb's swap never waits), back to back
// with 0, and no frames at all while the window cannot be seen or the monitor sleeps (Xvfb has no
// DPMS: a preloaded stand-in reports the power level a test file names).
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/x11/swap_counter.h"
#include "tests/x11/x_session.h"

#include <chrono>
#include <fstream>

namespace {

// Xvfb's one mode has no timings, so the saver takes 60 Hz; allow for rounding of the periods.
constexpr double kMostFramesPerSecond = 60 * 1.08;
// Frames of the connection log cost well under a millisecond: back to back they come far faster.
constexpr double kBackToBack = 2 * 60;
constexpr int kQuickly = 5000;
constexpr int kLongEnough = 30000; // ms for a hundred frames, under load

using Clock = std::chrono::steady_clock;

class FramePacingOnX : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(x.ready()) << "Xvfb did not start"; }

    void startCounted(const std::string& settings,
                      const std::vector<std::string>& args = {"/s", "--monitor-power-saving"}) {
        x.writeSettings(settings);
        ASSERT_TRUE(x.startSaver(saver, args,
                                 {"LD_PRELOAD=" SWAP_COUNTER_LIBRARY " " KESTROVA_DPMS_STAND_IN,
                                  "SWAP_COUNTER_FILE=" + counter(),
                                  "KESTROVA_TEST_DPMS_LEVEL=" + monitorLevelFile()}));
    }
    std::string monitorLevelFile() const { return x.folder() + "/dpms-level"; }
    void setMonitorLevel(const char* level) const {
        std::ofstream(monitorLevelFile()) << level << "\n";
    }
    std::string counter() const { return x.folder() + "/swaps"; }
    SwapCount swaps() const { return readSwapCount(counter()); }
    // The reading once at least `count` frames have been swapped.
    SwapCount waitForSwaps(long long count, int milliseconds = kLongEnough) {
        SwapCount now;
        eventually(
            [&] {
                now = swaps();
                return now.swaps >= count;
            },
            milliseconds);
        return now;
    }
    // The reading once a whole second has passed without a swap (fails the test if none does).
    SwapCount waitForQuiet() {
        SwapCount last = swaps();
        auto lastChange = Clock::now();
        const bool quiet = eventually(
            [&] {
                const SwapCount now = swaps();
                if (now.swaps != last.swaps) {
                    last = now;
                    lastChange = Clock::now();
                }
                return Clock::now() - lastChange >= std::chrono::seconds(1);
            },
            kLongEnough);
        EXPECT_TRUE(quiet) << "frames went on where nobody could see them";
        return last;
    }
    // Frames per second over a hundred frames, after the first fifty (the pacing settles in).
    double framesPerSecond() {
        const SwapCount from = waitForSwaps(50);
        const SwapCount to = waitForSwaps(from.swaps + 100);
        EXPECT_GE(to.swaps, from.swaps + 100) << x.saverErrors();
        return swapRate(from, to);
    }

    XSession x{"320x240x24"};
    ChildProcess saver;
};

TEST_F(FramePacingOnX, WithVsyncOnFramesComeNoFasterThanTheDisplayRefreshes) {
    startCounted("");
    const double rate = framesPerSecond();
    EXPECT_LE(rate, kMostFramesPerSecond);
    EXPECT_GT(rate, 20.0); // paced, not starved
    EXPECT_TRUE(saver.running()) << x.saverErrors();
}

TEST_F(FramePacingOnX, WithVsyncOffFramesRunBackToBack) {
    startCounted("\"VsyncEnabled\"=dword:00000000\n");
    EXPECT_GT(framesPerSecond(), kBackToBack);
    EXPECT_TRUE(saver.running()) << x.saverErrors();
}

TEST_F(FramePacingOnX, WhileItsWindowCannotBeSeenNoFrameIsDrawnAndShownAgainFramesResumeAtOnce) {
    const Window frame = x.makeWindow(0, 0, 200, 150);
    startCounted("", {"-window-id", hexId(frame)});
    ASSERT_GE(waitForSwaps(10).swaps, 10) << x.saverErrors();
    XUnmapWindow(x.display(), frame);
    XSync(x.display(), False);
    const SwapCount last = waitForQuiet();
    EXPECT_TRUE(saver.running()) << x.saverErrors();

    XMapWindow(x.display(), frame);
    XSync(x.display(), False);
    EXPECT_GE(waitForSwaps(last.swaps + 5, kQuickly).swaps, last.swaps + 5) << x.saverErrors();
}

TEST_F(FramePacingOnX, WhileTheMonitorSleepsNoFrameIsDrawnAndOnWakingFramesResumeAtOnce) {
    startCounted("");
    ASSERT_GE(waitForSwaps(10).swaps, 10) << x.saverErrors();
    for (const char* level : {"standby", "off"}) {
        SCOPED_TRACE(level);
        setMonitorLevel(level);
        const SwapCount last = waitForQuiet();
        EXPECT_TRUE(saver.running()) << x.saverErrors();

        setMonitorLevel("on");
        EXPECT_GE(waitForSwaps(last.swaps + 5, kQuickly).swaps, last.swaps + 5) << x.saverErrors();
    }
}

} // namespace
