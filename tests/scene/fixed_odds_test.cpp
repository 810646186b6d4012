// The scene's fixed numbers that no order of draws shows by itself: the kind rolls' odds, the
// giant's flicker under the fast setting, a nova's burning out, and the flare's green.
#include "saver/scene/billboard.h"
#include "saver/scene/lensflaremgr.h"
#include "saver/scene/screen_sprite.h"
#include "tests/scene/scene_fixture.h"
#include "tests/scene/seed_search.h"

#include <algorithm>
#include <cmath>

namespace {

using FixedOdds = SceneFixture;

// The kind is rolled one in 75 for a close sun, else one in 110 for a giant, else one in 500 for
// a nova; draws that meet each roll's odds exactly, and draws one off them.
TEST_F(FixedOdds, SunKindsAreRolledOneIn75Then110Then500) {
    using Draws = std::array<int, 3>;
    struct Case {
        const char* name;
        bool (*wanted)(const Draws&);
        SunKind kind;
    } cases[] = {
        {"close", [](const Draws& d) { return hitsExactly(d[0], 75); }, Close},
        {"giant", [](const Draws& d) { return d[0] % 75 == 1 && hitsExactly(d[1], 110); }, Giant},
        {"nova",
         [](const Draws& d) { return d[0] % 75 == 1 && d[1] % 110 == 1 && hitsExactly(d[2], 500); },
         Nova},
        {"ordinary",
         [](const Draws& d) { return d[0] % 75 == 74 && d[1] % 110 == 109 && d[2] % 500 == 1; },
         Ordinary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seedRand15(seedWhoseDraws<3>(c.wanted));
        const Sun* sun = new Sun;
        EXPECT_EQ(sun->kind, c.kind);
    }
}

// A giant's glow size flickers by up to 4 percent, or 1 percent with the fast setting, and
// reaches close to that bound.
TEST_F(FixedOdds, GiantGlowFlickersByFourPercentOrOneWithTheFastSetting) {
    struct Case {
        int fastCodec;
        double bound;
    } cases[] = {{0, 0.04}, {1, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fastCodec);
        UseFastCodec.value = c.fastCodec;
        Sun::forcedKind = Giant;
        auto* sun = new Sun;
        double widest = 0;
        for (int frame = 0; frame < 2000; ++frame) {
            sun->update();
            const double jitter = sun->glow->size / (sun->glowSize * sun->brightness);
            widest = std::max(widest, std::fabs(jitter - 1));
        }
        EXPECT_LE(widest, c.bound + 1e-12);
        EXPECT_GT(widest, c.bound * 0.8);
        sceneList.destroyAll();
    }
}

// A nova loses 0.4 x brightness of its colour per second, and below a length of 0.4 another 0.15
// per second from each component, clamped at 0; each case worked out by hand.
TEST_F(FixedOdds, NovaBurnsOutByItsOwnFractionThenByAFixedStepBelowALengthOfPointFour) {
    struct Case {
        double frameSeconds, brightness;
        Vec3 colour, after;
    } cases[] = {
        // brightness 0.5 + 0.02 x 0.25 = 0.505; kept 1 - 0.4 x 0.505 x 0.02 = 0.99596
        {0.02, 0.5, {1, 0.5, 0.25}, {0.99596, 0.49798, 0.24899}},
        // length 0.4123 stays above 0.4 after the loss: no fixed step
        {0.02, 0.5, {0.3, 0.2, 0.2}, {0.298788, 0.199192, 0.199192}},
        // length 0.3: the loss, then 0.02 x 0.15 = 0.003 off each
        {0.02, 0.5, {0.2, 0.2, 0.1}, {0.196192, 0.196192, 0.096596}},
        // full brightness, 0.1 s: kept 0.96, then 0.015 off each
        {0.1, 1, {0.1, 0.1, 0.2}, {0.081, 0.081, 0.177}},
        // burnt out: clamped to black
        {0.1, 1, {0.01, 0.01, 0.01}, {0, 0, 0}},
    };
    Sun::forcedKind = Nova;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour.x << " " << c.colour.y << " " << c.colour.z);
        frameClock.frameSeconds = c.frameSeconds;
        auto* sun = new Sun;
        sun->brightness = c.brightness;
        sun->baseColor = c.colour;
        sun->update();
        EXPECT_NEAR(sun->baseColor.x, c.after.x, 1e-12);
        EXPECT_NEAR(sun->baseColor.y, c.after.y, 1e-12);
        EXPECT_NEAR(sun->baseColor.z, c.after.z, 1e-12);
        // The glow shows the colour from before this frame's loss.
        EXPECT_EQ(sun->glow->color.g, std::min(c.colour.y, 1.0));
        sceneList.destroyAll();
    }
}

// Each of a flare element's channels is its sun's channel times its own scale: green too.
TEST_F(FixedOdds, FlareGreenIsTheSunsGreenTimesTheGreenScale) {
    Sun::forcedKind = Ordinary;
    auto* sun = new Sun;
    sun->baseColor.set(0.1, 0.4, 0.7);
    sun->screenPos.set(0.2, 0.3, 0.5);
    sun->brightness = 1;
    sun->flareStrength = 0.1;
    spawnLensFlares(*sun);
    const auto flares = all<LensFlare>();
    ASSERT_FALSE(flares.empty());
    for (LensFlare* flare : flares) {
        flare->update();
        const Color4& c = flare->sprite->color;
        EXPECT_DOUBLE_EQ(c.r, 0.1 * flare->redScale * flare->intensity);
        EXPECT_DOUBLE_EQ(c.g, 0.4 * flare->greenScale * flare->intensity);
        EXPECT_DOUBLE_EQ(c.b, 0.7 * flare->blueScale * flare->intensity);
        EXPECT_NE(flare->greenScale, flare->redScale);
        EXPECT_NE(flare->greenScale, flare->blueScale);
    }
}

} // namespace
