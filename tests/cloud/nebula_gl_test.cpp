/*
 * Drives nebulae by hand through their life: spawning from a finished cloud picture, fading,
 * flashing and ending. The fixture plays the worker's part by filling the shared cloud globals and
 * marking them ready, and it controls the clock, the frame length, the camera and the random seed.
 * A spawn takes the picture and sets the state to wanted, so a test must mark it ready again
 * before the next one. Each nebula comes with a separate billboard for its cloud, and both live in
 * the scene list.
 */
#include "saver/camera/camera3d.h"
#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/scene/billboard.h"
#include "saver/scene/nebula.h"
#include "saver/settings/settings.h"
#include "tests/imagery/gl_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Alpha is the column times 4, so it runs from 0 to 252 and never wraps.
constexpr int kSide = 64;
// Driven time is given in nanoseconds, while the spawner's own time stamps are in milliseconds.
constexpr int64_t kMs = 1000000;

// A ready picture of the worker's (alpha rises along each row), the camera at the origin looking
// down -z, and driven time at 10 s.
class NebulaTest : public ::testing::Test {
  protected:
    // With the last spawn at 0 and the time at 10000 ms, the two-second gap has already passed, so
    // the first spawn is free to happen. The seed is set last, after camera.resize, which draws
    // from the same sequence.
    void SetUp() override {
        resetDrawingState();
        screenInfo.clientWidth = kWindowWidth;
        screenInfo.clientHeight = kWindowHeight;
        camera = Camera3d();
        camera.resize(kWindowWidth, kWindowHeight);
        camera.target.set(0, 0, -1000);
        image_.assign(kSide * kSide * 4, 255);
        for (int p = 0; p < kSide * kSide; ++p) {
            image_[p * 4 + 3] = static_cast<unsigned char>(p % kSide * 4);
        }
        cloudImageSize = kSide;
        cloudImage = image_.data();
        cloudTint.set(102, 51, 0);
        cloudCoverage = 30;
        cloudState.store(CloudReady);
        Nebula::lastSpawnMilliseconds = 0;
        useDrivenTime(10000 * kMs);
        frameClock.frameSeconds = 0.04;
        seedRand15(9);
    }
    // The scene goes first, while the picture and settings are still in place. The image belongs
    // to the fixture, so the global pointer must be cleared before image_ is destroyed.
    void TearDown() override {
        sceneList.destroyAll();
        cloudImage = nullptr;
        cloudState.store(CloudWanted);
        if (UseFastCodec.value) {
            UseFastCodec.set(false);
        }
        useSystemTime();
    }
    // Needs a ready picture, room and enough time since the last spawn. The cast holds only right
    // after a spawn, when the new cloud is the list's head and its nebula comes next.
    Nebula* spawnOne() {
        const int before = Nebula::liveCount;
        spawnNebulae();
        EXPECT_EQ(Nebula::liveCount, before + 1);
        return static_cast<Nebula*>(sceneList.head()->next); // the cloud stands in front of it
    }
    // Places the nebula `ahead` units in front of the camera and runs its update and draw.
    void drawAt(Nebula* nebula, double ahead) {
        // The camera looks down -z, so "ahead" means a smaller z. The update also moves the fade
        // and flashes on by one frame, so repeated calls are not neutral.
        nebula->position.z = camera.eye.z - ahead;
        nebula->update();
        resetDrawingState();
        camera.apply();
        glDisable(GL_DEPTH_TEST);
        nebula->draw();
    }
    static int centreRed() { return grabFrame().at(kWindowWidth / 2, kWindowHeight / 2)[0]; }
    std::vector<unsigned char> image_;
};

TEST_F(NebulaTest, TakesOverTheReadyPictureAndHandsTheBufferBack) {
    Nebula* nebula = spawnOne();
    EXPECT_EQ(cloudState.load(), CloudWanted);
    EXPECT_EQ(nebula->tint.r, 102);
    EXPECT_EQ(nebula->tint.g, 51);
    EXPECT_EQ(nebula->coverage, 30);
    EXPECT_EQ(nebula->cloud->texture, nebula->texture);
    EXPECT_GE(nebula->maxFlashes, 3);
    EXPECT_LE(nebula->maxFlashes, 8);

    // Only the alpha channel went into the texture.
    glBindTexture(GL_TEXTURE_2D, nebula->texture);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_ALPHA);
    std::vector<unsigned char> alpha(kSide * kSide);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    // A step of 37 shares no factor with 64, so the samples wander over all columns instead of
    // testing the same few.
    for (int p = 0; p < kSide * kSide; p += 37) {
        ASSERT_EQ(alpha[p], image_[p * 4 + 3]);
    }

    // Born 100000 to 150000 ahead on the line of flight, just covering the view's diagonal.
    const double d = camera.eye.z - nebula->position.z;
    EXPECT_GE(d, 100000);
    EXPECT_LE(d, 150000);
    EXPECT_EQ(nebula->position.x, 0);
    // At distance d one window pixel spans 2 * d * tan(fovY / 2) / height units, so the expected
    // size is 500 pixels' worth.
    EXPECT_DOUBLE_EQ(nebula->cloudSize,
                     d * std::tan(degToRad(camera.fovY * 0.5)) * 1000.0 / kWindowHeight);
    EXPECT_EQ(nebula->cloud->size, nebula->cloudSize);

    // Its texture goes with it.
    const GLuint texture = nebula->texture;
    sceneList.destroyAll();
    EXPECT_EQ(Nebula::liveCount, 0);
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(NebulaTest, SpawnsOnlyFromAReadyPictureWithRoomAndTwoSecondsApart) {
    cloudState.store(CloudGenerating);
    spawnNebulae();
    EXPECT_EQ(Nebula::liveCount, 0) << "no picture ready, however long since the last";
    cloudState.store(CloudReady);
    spawnOne();
    // The gap must be more than 2000 ms, so exactly 2000 still gives nothing. The picture is
    // marked ready each time, which leaves the time as the only reason to refuse.
    for (const int64_t later : {0, 1000, 2000}) {
        cloudState.store(CloudReady);
        useDrivenTime((10000 + later) * kMs);
        spawnNebulae();
        EXPECT_EQ(Nebula::liveCount, 1) << later << " ms after the last";
    }
    useDrivenTime(12001 * kMs);
    // No new picture is needed here: the refused spawns in the loop left the state at ready.
    spawnOne();
    useDrivenTime(20000 * kMs);
    cloudState.store(CloudReady);
    spawnOne();
    useDrivenTime(30000 * kMs);
    cloudState.store(CloudReady);
    spawnNebulae();
    EXPECT_EQ(Nebula::liveCount, 3) << "three at most";
    EXPECT_EQ(cloudState.load(), CloudReady) << "the picture waits for room";
}

TEST_F(NebulaTest, WithTheFastSettingTwoAtMost) {
    UseFastCodec.set(true);
    spawnOne();
    useDrivenTime(20000 * kMs);
    cloudState.store(CloudReady);
    spawnOne();
    useDrivenTime(30000 * kMs);
    cloudState.store(CloudReady);
    spawnNebulae();
    EXPECT_EQ(Nebula::liveCount, 2);
    // Room again once one is gone.
    sceneList.head()->next->finished = true;
    sceneList.updateAll();
    EXPECT_EQ(Nebula::liveCount, 1);
    // Works without touching clock or state, because the refused spawn neither took the picture
    // nor moved the last spawn time.
    spawnNebulae();
    EXPECT_EQ(Nebula::liveCount, 2);
}

TEST_F(NebulaTest, FadesInOverTwelveSecondsOutOverTheLast25000UnitsAndUndoesTheRoll) {
    Nebula* nebula = spawnOne();
    // One frame of 3 s out of 12 gives a fade of 0.25. The 10 s frame below would bring it to
    // about 1.08, so it also checks the cap at 1. At 12500 of the last 25000 units the strength is
    // halved.
    frameClock.frameSeconds = 3;
    camera.rollAngle = 30;
    drawAt(nebula, 60000);
    EXPECT_DOUBLE_EQ(nebula->fade, 0.25);
    EXPECT_DOUBLE_EQ(nebula->cloud->color.a, 0.25);
    EXPECT_DOUBLE_EQ(nebula->cloud->color.r, 0.4);
    EXPECT_DOUBLE_EQ(nebula->cloud->color.b, 0);
    EXPECT_EQ(nebula->cloud->angle, -30);
    EXPECT_EQ(nebula->cloud->position.z, nebula->position.z);
    frameClock.frameSeconds = 10;
    drawAt(nebula, 25000);
    EXPECT_EQ(nebula->fade, 1);
    EXPECT_EQ(nebula->cloud->color.a, 1) << "25000 ahead is still full strength";
    drawAt(nebula, 12500);
    EXPECT_DOUBLE_EQ(nebula->cloud->color.a, 0.5);
}

TEST_F(NebulaTest, OnlySparseCloudsFlashAndOnly115000To120000Ahead) {
    frameClock.frameSeconds = 0.2; // a flash is then due in every frame that may have one
    struct Case {
        double coverage, ahead;
        bool flashes;
    };
    const Case cases[] = {{14, 117000, true},
                          {14.5, 117000, false},
                          {14, 121000, false},
                          {14, 114000, false},
                          {10, 119999, true}};
    for (const auto& c : cases) {
        cloudState.store(CloudReady);
        // Each case moves 100 s past the previous spawn, so the two-second rule never gets in the
        // way.
        useDrivenTime((100000 + Nebula::lastSpawnMilliseconds) * kMs);
        Nebula* nebula = spawnOne();
        nebula->coverage = c.coverage;
        nebula->fade = 1;
        // Twelve frames leave room for the largest allowance of 8 flashes, so a flashing nebula
        // must use up its own maximum and then stop.
        for (int frame = 0; frame < 12; ++frame) {
            drawAt(nebula, c.ahead);
        }
        EXPECT_EQ(nebula->flashes, c.flashes ? nebula->maxFlashes : 0)
            << c.coverage << " % at " << c.ahead;
        nebula->finished = true;
        // The cloud stands before its nebula in the list, so the first pass ends the nebula and
        // only marks the cloud; the second removes the cloud and leaves the list empty for the
        // next case.
        sceneList.updateAll();
        sceneList.updateAll();
    }
}

TEST_F(NebulaTest, AFlashAddsTheCloudsLightOnceOrTwiceMore) {
    Nebula* nebula = spawnOne();
    nebula->coverage = 12;
    nebula->fade = 1;
    frameClock.frameSeconds = 0.2;
    // An allowance of 0 gives the plain frame to compare with; raising it to 1 then lets exactly
    // one flash through at the same place and fade.
    nebula->maxFlashes = 0;
    drawAt(nebula, 117000);
    const int plain = centreRed();
    nebula->maxFlashes = 1;
    drawAt(nebula, 117000);
    const int flash = centreRed();
    // A very dark centre would make double and triple too close to tell apart. With a plain value
    // of 20, 38 to 42 or 57 to 63 passes, which leaves room for rounding in each added layer.
    ASSERT_GT(plain, 10);
    EXPECT_TRUE(std::abs(flash - 2 * plain) <= 2 || std::abs(flash - 3 * plain) <= 3)
        << plain << " then " << flash;
}

TEST_F(NebulaTest, EndsWithItsCloudOnceTheCameraHasPassedIt) {
    Nebula* nebula = spawnOne();
    Billboard* cloud = nebula->cloud;
    // One unit short of the nebula it must still live; one unit past it, it must end.
    camera.eye.z = nebula->position.z + 1;
    EXPECT_FALSE(nebula->isFinished());
    camera.eye.z = nebula->position.z - 1;
    sceneList.updateAll(); // cloud first (not finished yet), then the nebula ends and ends it
    EXPECT_EQ(Nebula::liveCount, 0);
    EXPECT_EQ(sceneList.head(), cloud);
    EXPECT_TRUE(cloud->finished);
    sceneList.updateAll();
    EXPECT_EQ(sceneList.head(), nullptr);
}

} // namespace
