/*
 * Feeds the frame clock chosen tick values, directly through startAt and tickAt or through the
 * driven time source, and checks the durations and rates it derives. The random-event tests then
 * use the global frameClock as input: they set its frameSeconds and reseed rand15, because the
 * outcome depends on both.
 */
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/time_source.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kSecond = 1000000000;

TEST(FrameClock, RateIsZeroUntilTheFirstWindowAndThenCountsTheClosingTick) {
    FrameClock clock;
    clock.startAt(5 * kSecond, kSecond);
    for (int i = 1; i <= 3; ++i) {
        // Ticks at 5.25, 5.5 and 5.75 s leave the one-second window open; the tick at 6 s closes
        // it with 4 frames in 1 s.
        clock.tickAt(5 * kSecond + i * kSecond / 4);
        EXPECT_EQ(clock.framesPerSecond, 0) << i;
        EXPECT_DOUBLE_EQ(clock.frameSeconds, 0.25);
    }
    clock.tickAt(6 * kSecond);
    EXPECT_DOUBLE_EQ(clock.framesPerSecond, 4);
    EXPECT_EQ(clock.framesInWindow, 0u);
    EXPECT_DOUBLE_EQ(clock.secondsSinceStart, 1.0);
    // The next window starts at the tick that closed the last one.
    clock.tickAt(6 * kSecond + kSecond / 2);
    // At 6.5 s only half a second has passed, so the window closes at 7.5 s with 2 frames in 1.5
    // s.
    clock.tickAt(7 * kSecond + kSecond / 2);
    EXPECT_DOUBLE_EQ(clock.framesPerSecond, 2 / 1.5);
}

TEST(FrameClock, FirstFrameCoversTheTimeFromStart) {
    FrameClock clock;
    clock.startAt(0, 1000);
    // 2500 counts at 1000 a second are 2.5 s, so this single tick already closes a window.
    clock.tickAt(2500);
    EXPECT_DOUBLE_EQ(clock.frameSeconds, 2.5);
    EXPECT_DOUBLE_EQ(clock.framesPerSecond, 1 / 2.5);
}

TEST(FrameClock, StartAndTickReadTheDrivenClock) {
    useDrivenTime(3 * kSecond);
    FrameClock clock;
    clock.start();
    advanceDrivenTime(kSecond / 50);
    clock.tick();
    EXPECT_EQ(clock.counterFrequency, kSecond);
    EXPECT_DOUBLE_EQ(clock.frameSeconds, 0.02);
    EXPECT_EQ(readMilliseconds(), 3020u);
    // Later tests in this process must not inherit the driven clock.
    useSystemTime();
}

// randomEventDue(T) is true when rand15() % trunc(T / frameSeconds + 1) == 0.
struct DueCase {
    double mean;
    double frameSeconds;
    int divisor;
};

TEST(RandomEventDue, UsesTheTruncatedDivisorAndOneDraw) {
    const DueCase cases[] = {
        {0.25, 0.016, 16},            // 16.625 truncated
        {1.0, 0.02, 51},   {5, 6, 1}, // longer frame than the mean: always due
        {5, 5, 2},                    // exactly the mean
        {15, 0.0625, 241},
    };
    for (const auto& c : cases) {
        frameClock.frameSeconds = c.frameSeconds;
        for (uint32_t seed = 1; seed < 200; ++seed) {
            seedRand15(seed);
            const bool due = randomEventDue(c.mean);
            // Saved before reseeding, to compare with the state after exactly one plain draw.
            const uint32_t after = rand15State();
            seedRand15(seed);
            const int draw = rand15();
            ASSERT_EQ(due, draw % c.divisor == 0) << c.mean << " " << c.frameSeconds;
            ASSERT_EQ(after, rand15State());
        }
    }
}

TEST(RandomEventDue, ZeroOrTinyFrameDurationsNeitherDivideByZeroNorOverflow) {
    // In the formula 0.0 would divide by zero, -1.0 gives 15 / -1 + 1 = -14, and 1e-300 gives a
    // quotient far beyond int.
    for (double fs : {0.0, -1.0, 1e-300}) {
        frameClock.frameSeconds = fs;
        seedRand15(3);
        randomEventDue(15); // must not trap under the sanitizers
    }
    frameClock.frameSeconds = 0;
    EXPECT_TRUE(randomEventDue(1));
    frameClock.frameSeconds = 1e-300; // divisor beyond int: due only on a zero draw
    seedRand15(1);
    EXPECT_FALSE(randomEventDue(1)); // draw 41
}

} // namespace
