/*
 * Checks the camera's flight along -z and its slow roll. The first resize gives it speed and view
 * angle, and each update then moves it by the global frameClock.frameSeconds, which every test
 * sets before updating. Roll direction and reversals depend on random draws, so tests that need a
 * known direction seed first.
 */
#include "saver/camera/camera3d.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Camera, BeforeTheFirstResizeItStandsStill) {
    Camera3d c;
    frameClock.frameSeconds = 0.5;
    c.update();
    EXPECT_EQ(c.eye.z, 0);
    EXPECT_EQ(c.fovY, 0);
    EXPECT_EQ(c.target.z, -1000);
}

TEST(Camera, ResizeSetsViewAngleSpeedAndDirectionFromOneDraw) {
    Camera3d c;
    seedRand15(1); // first draw 41: odd
    c.resize(800, 600);
    EXPECT_DOUBLE_EQ(c.aspect, 800.0 / 600.0);
    EXPECT_DOUBLE_EQ(c.fovY, 112.5);
    EXPECT_EQ(c.speed, 3600);
    EXPECT_EQ(c.rollDirection, 1);
    // Seeds again and throws two draws away, so that resize takes the third; an odd draw gives +1,
    // an even one -1.
    seedRand15(1);
    rand15();
    rand15();
    c.resize(800, 600); // third draw 6334: even
    EXPECT_EQ(c.rollDirection, -1);
    c.resize(640, 0); // no division by zero
    EXPECT_TRUE(std::isfinite(c.fovY));
}

TEST(Camera, FlightStepMovesEyeAndTarget) {
    Camera3d c;
    c.resize(800, 600);
    frameClock.frameSeconds = 0.02;
    c.update();
    EXPECT_DOUBLE_EQ(c.eye.z, -72);
    EXPECT_DOUBLE_EQ(c.target.z, -1072);
    EXPECT_EQ(c.target.x, c.eye.x);
}

TEST(Camera, FirstFrameArmsAReversalAndRollAccelerates) {
    Camera3d c;
    seedRand15(1);
    c.resize(800, 600); // direction +1
    frameClock.frameSeconds = 0.1;
    c.update();
    EXPECT_TRUE(c.reversalArmed);
    // The rate gains 0.25 per second, and the angle uses the rate already raised: 0.025 * 0.1 =
    // 0.0025.
    EXPECT_DOUBLE_EQ(c.rollRate, 0.025);
    EXPECT_DOUBLE_EQ(c.rollAngle, 0.0025);
}

TEST(Camera, RollStaysInItsLimitsOverALongFlight) {
    Camera3d c;
    seedRand15(3);
    c.resize(1920, 1080);
    int reversals = 0;
    int lastDirection = c.rollDirection;
    for (int frame = 0; frame < 200000; ++frame) {
        // Mixes long and short frames, so the limits must hold for uneven steps as well.
        frameClock.frameSeconds = (frame % 7 == 0) ? 0.2 : 0.016;
        c.update();
        ASSERT_GE(c.rollRate, -3);
        ASSERT_LE(c.rollRate, 3);
        ASSERT_GE(c.rollAngle, 0);
        ASSERT_LE(c.rollAngle, 360);
        reversals += c.rollDirection != lastDirection;
        lastDirection = c.rollDirection;
    }
    EXPECT_GT(reversals, 10); // about one in every 15 s of roughly 4700 s
    EXPECT_NEAR(c.up.x * c.up.x + c.up.y * c.up.y, 1, 1e-9);
    EXPECT_EQ(c.up.z, 0);
}

TEST(Camera, FrameLongerThanFifteenSecondsReversesWheneverArmed) {
    Camera3d c;
    c.resize(800, 600);
    frameClock.frameSeconds = 0.01;
    c.update(); // arms
    ASSERT_TRUE(c.reversalArmed);
    // Nothing is seeded here, so the direction is unknown; it is read after the arming frame and
    // only its flip is checked.
    const int before = c.rollDirection;
    // With a divisor of 1 every draw leaves remainder 0, so chance plays no part.
    frameClock.frameSeconds = 16; // divisor trunc(15 / 16 + 1) = 1
    c.update();
    EXPECT_EQ(c.rollDirection, -before);
}

TEST(Camera, UnarmedUpdateDrawsNothing) {
    Camera3d c;
    c.resize(800, 600);
    frameClock.frameSeconds = 0.01;
    c.update();
    c.reversalArmed = false;
    c.rollRate = 1; // stays positive: no zero crossing, stays unarmed
    // The state right after seeding is the seed itself, so a state still at 10 proves that no draw
    // was made.
    seedRand15(10);
    c.update();
    EXPECT_EQ(rand15State(), 10u);
}

} // namespace
