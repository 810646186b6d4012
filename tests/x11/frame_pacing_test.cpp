// The frame pacer on made-up swap times: which swaps make the host pace, and the schedule it keeps.
#include "platform/x11/frame_pacing.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMs = 1000000;

// Feeds `count` swaps `apart` nanoseconds apart from `start`; returns the last answer.
int64_t swapEvery(FramePacer& pacer, int64_t& now, int64_t apart, int count) {
    int64_t answer = 0;
    for (int i = 0; i < count; ++i) {
        now += apart;
        answer = pacer.nextFrameNotBefore(now);
    }
    return answer;
}

TEST(FramePacer, RefreshRateSetsThePeriodAndAnUnknownOneCountsAsSixtyHertz) {
    struct Case {
        double hz;
        int64_t period;
    } cases[] = {{60, 16666667}, {0, 16666667}, {-5, 16666667}, {144, 6944444}, {75, 13333333}};
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.start(c.hz, true);
        EXPECT_EQ(pacer.period(), c.period) << c.hz;
    }
}

TEST(FramePacer, SwapsThatDoNotWaitAreFollowedByWaitsOfOnePeriod) {
    FramePacer pacer;
    pacer.start(60, true);
    int64_t now = 1000 * kMs;
    EXPECT_EQ(swapEvery(pacer, now, kMs, 30), 0); // still judging
    EXPECT_FALSE(pacer.hostPaces());
    const int64_t first = swapEvery(pacer, now, kMs, 1);
    ASSERT_TRUE(pacer.hostPaces());
    EXPECT_EQ(first, now + pacer.period());
    // Frames drawn in 1 ms each, every one waiting for its time: the schedule steps by a period.
    for (int i = 0; i < 5; ++i) {
        now += pacer.period() - 2 * kMs; // the frame came in before its slot
        const int64_t next = pacer.nextFrameNotBefore(now);
        EXPECT_EQ(next, first + (i + 1) * pacer.period());
    }
}

TEST(FramePacer, SwapsThatWaitForTheRetraceOrVsyncOffAreNeverHeldBack) {
    struct Case {
        const char* what;
        bool follow;
        int64_t apart;
    } cases[] = {{"driver waits for the retrace", true, 16666667},
                 {"slower than the display", true, 40 * kMs},
                 {"VsyncEnabled 0", false, kMs}};
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.start(60, c.follow);
        int64_t now = 0;
        for (int i = 0; i < 200; ++i) {
            now += c.apart;
            ASSERT_EQ(pacer.nextFrameNotBefore(now), 0) << c.what << " swap " << i;
        }
        EXPECT_FALSE(pacer.hostPaces()) << c.what;
    }
}

TEST(FramePacer, ALateFrameGoesAtOnceAndAStallStartsANewScheduleWithoutABurst) {
    FramePacer pacer;
    pacer.start(60, true);
    int64_t now = 0;
    swapEvery(pacer, now, kMs, 31);
    ASSERT_TRUE(pacer.hostPaces());
    const int64_t slot = pacer.nextFrameNotBefore(now += kMs);
    // Half a period late: the next frame may start at once, the schedule stays.
    now = slot + pacer.period() + pacer.period() / 2;
    EXPECT_EQ(pacer.nextFrameNotBefore(now), 0);
    EXPECT_EQ(pacer.nextFrameNotBefore(now + kMs), slot + 2 * pacer.period());
    // A second's stall (the window hidden): one frame at once, then a period after it.
    now += 1000 * kMs;
    EXPECT_EQ(pacer.nextFrameNotBefore(now), 0);
    EXPECT_EQ(pacer.nextFrameNotBefore(now + kMs), now + pacer.period());
}

} // namespace
