/*
 * Pins down how suns are made, spaced, brightened and ended, partly with exact numbers that depend
 * on the order of random draws. The tests steer static fields of Sun, the frame clock and driven
 * time, then either call spawnSuns() or create a Sun directly. A new Sun enters sceneList by
 * itself and the list destroys it, so a bare new is enough and suns are found again through
 * all<Sun>() or liveCount. The seed and the forced kind must be set before a sun is made, because
 * its constructor draws at once.
 */
#include "saver/camera/math_helpers.h"
#include "saver/scene/billboard.h"
#include "saver/scene/lensflaremgr.h"
#include "tests/scene/scene_fixture.h"

#include <cmath>

namespace {

using SunTest = SceneFixture;

// Expected state of a freshly made sun, before any update() has grown it or burnt it down.
struct SunGold {
    SunKind kind;
    double glowSize;
    Vec3 color;
    Vec3 position;
};

void expectSun(const Sun& sun, const SunGold& gold) {
    EXPECT_EQ(sun.kind, gold.kind);
    EXPECT_DOUBLE_EQ(sun.glowSize, gold.glowSize);
    EXPECT_DOUBLE_EQ(sun.baseColor.x, gold.color.x);
    EXPECT_DOUBLE_EQ(sun.baseColor.y, gold.color.y);
    EXPECT_DOUBLE_EQ(sun.baseColor.z, gold.color.z);
    EXPECT_DOUBLE_EQ(sun.position.x, gold.position.x);
    EXPECT_DOUBLE_EQ(sun.position.y, gold.position.y);
    EXPECT_DOUBLE_EQ(sun.position.z, gold.position.z);
    // Only Ordinary suns use textureA; the other kinds share textureB.
    EXPECT_EQ(sun.glow->texture, gold.kind == Ordinary ? Sun::textureA : Sun::textureB);
    // A new glow has the full size; update() then scales it by brightness, which starts from zero.
    EXPECT_EQ(sun.glow->size, gold.glowSize);
}

// The first two suns of a run, worked out by hand from the draws in order: target roll, event
// roll, kind rolls, glow size, colour, the kind's extras, distance, spread, keep-out loop.
TEST_F(SunTest, FirstSunsFollowTheOrderOfDraws) {
    struct Case {
        uint32_t seed;
        int target;
        SunGold first, second;
    } cases[] = {
        {7,
         5,
         {Giant,
          11755.579011394188,
          {0.9250811116285654, 0.6480711136991723, 0.4192624175271858},
          {-24254.815795108203, -5876.896558369561, -100000.0}},
         {Ordinary,
          4382.842493972595,
          {0.9365642262031922, 0.8805566576128422, 0.8866786706137273},
          {47187.93048003163, -48612.08790761545, -80000.0}}},
        {2024,
         5,
         {Ordinary,
          6475.74083681753,
          {0.9007721182897428, 0.834919278542436, 0.8399731437116612},
          {-58576.95133692959, 3652.5823310129636, -80000.0}},
         {Ordinary,
          5133.6710715048675,
          {0.9496505630664999, 0.8386547441022981, 0.8180730613116856},
          {-28272.68193676247, -6429.462770875623, -80000.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        resetScene(c.seed);
        spawnSuns();
        // The spawner needs more than 500 ms since the last sun, so 501 ms, given in nanoseconds,
        // lets the second call make another.
        advanceDrivenTime(501000000);
        spawnSuns();
        const auto suns = all<Sun>();
        ASSERT_EQ(suns.size(), 2u);
        EXPECT_EQ(Sun::targetCount, c.target);
        // The list holds the newest sun first, so the first one made is at index 1.
        expectSun(*suns[1], c.first);
        expectSun(*suns[0], c.second);
    }
}

// The rarer kinds, made on purpose: the rolls are drawn as usual and the rest follows them.
TEST_F(SunTest, EachKindDrawsItsOwnColourSizeAndPlace) {
    // All three cases start from seed 99, so the differences between them come from the kind
    // alone.
    const SunGold cases[] = {
        {Close,
         6036.512344737084,
         {0.8866115298928801, 0.8447218237861264, 0.9317545091097751},
         {16718.818553734498, 44895.158050035, -47119.05270546587}},
        {Giant,
         9907.547704818508,
         {1, 0.37089514699687337, 0.5521872878079941},
         {127040.35267338078, 120016.25777152348, -100000.0}},
        {Nova,
         87922.2895771707,
         {0.7145063100388683, 0.5784246625754049, 0.8611564433099997},
         {29991.557135838637, -584.4495510465276, -48065.736869411296}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        resetScene(99);
        Sun::forcedKind = c.kind;
        auto* sun = new Sun;
        expectSun(*sun, c);
        // A nova is fully opaque from the start; the other kinds begin invisible and fade in
        // through update().
        EXPECT_EQ(sun->opacity, c.kind == Nova ? 1 : 0);
        EXPECT_EQ(sun->glow->color.a, sun->opacity);
        // Lower bound on the colour's length, so that no sun is too dark. The Giant above is close
        // to it: the root of 1 + 0.138 + 0.305 is about 1.201.
        EXPECT_GE(sun->baseColor.length(), c.kind == Nova ? 1.25 : 1.2);
    }
}

TEST_F(SunTest, SunsNeverSitInTheBoxAroundTheLineOfFlight) {
    // Walks the kinds as consecutive enum values.
    for (int kind = Ordinary; kind <= Nova; ++kind) {
        Sun::forcedKind = kind;
        for (int i = 0; i < 400; ++i) {
            auto* sun = new Sun;
            const double d = camera.eye.z - sun->position.z;
            // Half the height of the view at the sun's depth; w0 is half the width for an 800 by
            // 600 picture.
            const double h0 = std::tan(degToRad(camera.fovY * 0.5)) * d;
            const double w0 = h0 * 800 / 600;
            const double m = kind == Ordinary ? 0.06 : 0.095;
            // One axis outside the box is enough. With h0 = 1000 a Giant's box reaches 126.7
            // sideways and 95 up, so (10, 95) is allowed and (10, 94) is not.
            ASSERT_TRUE(std::fabs(sun->position.x) >= m * w0 ||
                        std::fabs(sun->position.y) >= m * h0);
            // The outer limit keeps the sun's centre inside the view at the moment it is made.
            ASSERT_LE(std::fabs(sun->position.x), 0.87 * w0);
            ASSERT_LE(std::fabs(sun->position.y), 0.87 * h0);
        }
        sceneList.destroyAll();
    }
}

// Spacing on the wrapping millisecond count, the target and the cap.
TEST_F(SunTest, SpawnerKeepsItsSpacingTargetAndCap) {
    // The gap is the difference modulo 2^32 and must exceed 500: 0x200 - 0xFFFFFF00 wraps to
    // 0x300, which is 768, while 0x100 - 0xFFFFFFF0 gives 0x110, which is 272.
    struct Case {
        const char* what;
        uint32_t lastSpawn;
        int64_t nowMilliseconds;
        int alive;
        bool created;
    } cases[] = {
        {"500 ms after the last", 10000, 10500, 0, false},
        {"501 ms after the last", 10000, 10501, 0, true},
        {"across the 32-bit wrap, 768 ms", 0xFFFFFF00u, (int64_t{1} << 32) + 0x200, 0, true},
        {"across the 32-bit wrap, 272 ms", 0xFFFFFFF0u, (int64_t{1} << 32) + 0x100, 0, false},
        {"at the target", 0, 100000, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetScene(3);
        Sun::targetRolled = true;
        Sun::targetCount = 5;
        frameClock.frameSeconds = 1e-6; // the target is not re-rolled
        Sun::forcedKind = Ordinary;
        for (int i = 0; i < c.alive; ++i) {
            // Made directly, past the spawner's checks, yet counted in liveCount.
            new Sun;
        }
        Sun::lastSpawnMilliseconds = c.lastSpawn;
        useDrivenTime(c.nowMilliseconds * 1000000);
        spawnSuns();
        EXPECT_EQ(Sun::liveCount, c.alive + (c.created ? 1 : 0));
        if (c.created) {
            // Only the low 32 bits are kept, so 2^32 + 0x200 is stored as 0x200.
            EXPECT_EQ(Sun::lastSpawnMilliseconds, static_cast<uint32_t>(c.nowMilliseconds));
        }
    }
}

// The target limits new suns only; a surplus is left to end by itself.
TEST_F(SunTest, AboveTheTargetNoneIsMadeAndNoneRemoved) {
    Sun::forcedKind = Ordinary;
    for (int i = 0; i < 24; ++i) {
        new Sun;
    }
    Sun::targetRolled = true;
    Sun::targetCount = 5;
    frameClock.frameSeconds = 1e-6;
    useDrivenTime(int64_t{100} * 1000000000);
    spawnSuns();
    EXPECT_EQ(Sun::liveCount, 24);
    EXPECT_EQ(all<Sun>().size(), 24u);
}

// A frame over 5 s makes the event's divisor 1: the target is re-rolled for certain, and a roll
// below 5 becomes 5.
TEST_F(SunTest, LongFrameReRollsTheTargetForCertain) {
    frameClock.frameSeconds = 6;
    Sun::lastSpawnMilliseconds = readMilliseconds(); // no sun this frame
    for (uint32_t seed = 1; seed < 40; ++seed) {
        // Marked as rolled so that the first-call roll draws nothing, and 99 is a value no roll
        // can give, so a target left alone would show.
        Sun::targetRolled = true;
        Sun::targetCount = 99;
        seedRand15(seed);
        rand15(); // the event's draw
        // Replays the spawner's second draw: 37 gives 12 and stays, 28 gives 3 and becomes 5.
        // Seeding again below lets spawnSuns() meet the same draws.
        int expected = rand15() % 25;
        expected = expected < 5 ? 5 : expected;
        seedRand15(seed);
        spawnSuns();
        ASSERT_EQ(Sun::targetCount, expected) << seed;
    }
}

TEST_F(SunTest, FirstCallRollsTheTargetAndTheEvent) {
    frameClock.frameSeconds = 0.02;
    Sun::lastSpawnMilliseconds = readMilliseconds();
    int seen[25] = {};
    for (uint32_t seed = 1; seed < 3000; ++seed) {
        Sun::targetRolled = false;
        seedRand15(seed);
        spawnSuns();
        // These bounds also protect the index into seen.
        ASSERT_GE(Sun::targetCount, 5);
        ASSERT_LT(Sun::targetCount, 25);
        ++seen[Sun::targetCount];
    }
    // Of the seven rolls, 0 to 5 all end at 5, about 2570 of the 2999 seeds if evenly spread; the
    // limit leaves room for the event's re-rolls.
    EXPECT_GT(seen[5], 2400); // rolls 0..6 of the first call mostly end at 5
    EXPECT_GT(seen[6], 0);
}

// Growth, flicker and flare strength per kind over one 20 ms frame.
TEST_F(SunTest, UpdateGrowsEachKindAtItsRate) {
    struct Case {
        SunKind kind;
        double rate, flareCap;
    } cases[] = {{Ordinary, 0.05, 0.1}, {Close, 0.05, 0.1}, {Giant, 0.04, 0.25}, {Nova, 0.25, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Sun::forcedKind = c.kind;
        auto* sun = new Sun;
        const Vec3 colour = sun->baseColor;
        const double opacity = sun->opacity;
        sun->update();
        // Brightness grows by rate times frame time: 0.001 for an Ordinary sun, 0.005 for a Nova.
        EXPECT_DOUBLE_EQ(sun->brightness, 0.02 * c.rate);
        EXPECT_DOUBLE_EQ(sun->opacity, std::min(1.0, opacity + 0.02 * 0.15));
        EXPECT_EQ(sun->glow->position.z, sun->position.z);
        // What remains of the size once growth is divided out: the random flicker, up to 4 % for a
        // Giant, 3 % for Ordinary and Close, and none for a Nova.
        const double jitter = sun->glow->size / (sun->glowSize * sun->brightness);
        EXPECT_NEAR(jitter, 1, c.kind == Giant ? 0.04 : 0.03);
        if (c.kind == Nova) {
            EXPECT_EQ(jitter, 1);
            EXPECT_LT(sun->baseColor.x, colour.x); // burning down
        } else {
            EXPECT_EQ(sun->baseColor.x, colour.x);
        }
        // Flares gain two thirds per second, about 0.0133 a frame, so a cap of 0.1 is reached in 8
        // frames and 0.25 in 19; 100 more updates are ample.
        EXPECT_DOUBLE_EQ(sun->flareStrength, 0.02 * 2 / 3);
        for (int i = 0; i < 100; ++i) {
            sun->update();
        }
        EXPECT_DOUBLE_EQ(sun->flareStrength, c.flareCap);
        // Out of view the strength falls again and must stop at exactly 0, not below.
        sun->outsideView = true;
        for (int i = 0; i < 100; ++i) {
            sun->update();
        }
        EXPECT_EQ(sun->flareStrength, 0);
    }
}

TEST_F(SunTest, GiantFlickersAroundItsColourWithoutChangingIt) {
    Sun::forcedKind = Giant;
    auto* sun = new Sun;
    const Vec3 colour = sun->baseColor;
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        sun->update();
        const Color4& c = sun->glow->color;
        // Flicker moves green by at most 0.05; the tiny extra allows for rounding.
        ASSERT_LE(std::fabs(c.g - colour.y), 0.05 + 1e-12);
        ASSERT_LE(c.r, 1);
        differs = differs || c.g != colour.y;
    }
    // Without this the test would also pass if the glow never flickered.
    EXPECT_TRUE(differs);
    // Flicker goes into the glow's copy only, so it cannot build up from frame to frame.
    EXPECT_EQ(sun->baseColor.y, colour.y);
}

// A nova burnt out to black ends in that frame's walk, although still ahead, and takes its glow
// and its flares' source with it.
TEST_F(SunTest, BurntOutNovaEndsInThatWalkAndLetsGoOfItsFlares) {
    Sun::forcedKind = Nova;
    auto* sun = new Sun;
    // Nothing is drawn here, so the screen position the flares start from is set by hand, away
    // from the centre.
    sun->screenPos.set(0.2, 0.3, 0.5);
    spawnLensFlares(*sun);
    const auto flares = all<LensFlare>();
    ASSERT_FALSE(flares.empty());
    // So close to black that one update() at full brightness takes it to exactly zero.
    sun->baseColor.set(0.001, 0.001, 0.001);
    sun->brightness = 1;
    EXPECT_FALSE(sun->isFinished());
    sun->update();
    EXPECT_EQ(sun->baseColor.length(), 0);
    Billboard* glow = sun->glow;
    // Still ahead of the camera, so only the burnt-out colour can end it.
    ASSERT_LT(sun->position.z, camera.eye.z);
    EXPECT_TRUE(sun->isFinished());
    EXPECT_TRUE(glow->finished);
    for (LensFlare* flare : flares) {
        EXPECT_EQ(flare->source, nullptr);
    }
    sceneList.destroyAll();
}

TEST_F(SunTest, EndsOnceTheCameraHasPassedIt) {
    Sun::forcedKind = Ordinary;
    new Sun;
    // An Ordinary sun stands at z = -80000 and the camera flies towards negative z: one unit short
    // of it the sun stays, one unit past it the sun goes.
    camera.eye.z = -79999;
    sceneList.updateAll();
    EXPECT_EQ(Sun::liveCount, 1);
    camera.eye.z = -80001;
    sceneList.updateAll(); // the sun goes; its glow is marked and goes in the next walk
    EXPECT_EQ(Sun::liveCount, 0);
    EXPECT_EQ(all<Billboard>().size(), 1u);
    sceneList.updateAll();
    EXPECT_EQ(sceneList.head(), nullptr);
}

} // namespace
