#include "saver/scene/lensflaremgr.h"
#include "saver/scene/screen_sprite.h"
#include "tests/scene/scene_fixture.h"

#include <cmath>

namespace {

class LensFlareTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        for (int i = 0; i < LensFlareMgr::kImageCount; ++i) { // tells the entries apart
            lensFlareMgr.images[i] = {100u + i, 64, 64 + i};
        }
        Sun::forcedKind = Ordinary;
        sun = new Sun;
    }
    void TearDown() override {
        lensFlareMgr = LensFlareMgr();
        SceneFixture::TearDown();
    }

    // The sun's elements in the order they were made.
    std::vector<LensFlare*> flaresInOrder() {
        auto flares = all<LensFlare>();
        return {flares.rbegin(), flares.rend()};
    }

    Sun* sun = nullptr;
};

TEST(FarEdgeDistance, CoversEveryWayTheLineCanRun) {
    struct Case {
        const char* what;
        double x, y, expected;
    } cases[] = {
        {"on the centre", 0.5, 0.5, 10},
        {"straight above the centre", 0.5, 0.2, 10},
        {"straight below the centre", 0.5, 0.9, 10},
        {"left on the horizontal", 0.25, 0.5, 0.75},
        {"right on the horizontal", 0.9, 0.5, 0.9},
        {"on the diagonal", 0.25, 0.25, std::sqrt(2.0) * 0.75},
        {"leaving by the right edge", 0.3, 0.4, std::hypot(0.7, 0.35)},
        {"leaving by the bottom edge", 0.45, 0.2, std::hypot(0.45 - (0.5 + 0.5 / 6), 0.8)},
        {"off the screen", -0.5, 0.5, 1.5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(farEdgeDistance(c.x, c.y), c.expected, 1e-12) << c.what;
    }
}

// A sun at (0.25, 0.5): the far edge lies 3 sun-to-centre lengths away. The count, each element's
// own numbers and then its shift are drawn in that order.
TEST_F(LensFlareTest, RowFollowsTheOrderOfDraws) {
    struct Case {
        int fastCodec, count;
        double size0, intensity0, red0, green0, blue0, axis0, size1, axis1;
        int entry0, entry1;
    } cases[] = {
        {0, 12, 0.030203253273110145, 1.1357402264473402, 0.9056581316568499, 0.9149723807489243,
         0.9399609363078708, 0.17898724326303903, 0.05698171941282387, 0.5303849909970397, 1, 2},
        {1, 8, 0.030203253273110145, 1.1357402264473402, 0.9056581316568499, 0.9149723807489243,
         0.9399609363078708, 0.2684808648945586, 0.05698171941282387, 0.7955774864955596, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fastCodec);
        sceneList.destroyAll();
        sun = new Sun;
        UseFastCodec.value = c.fastCodec;
        sun->screenPos.set(0.25, 0.5, 0.9);
        seedRand15(31);
        spawnLensFlares(*sun);
        const auto flares = flaresInOrder();
        ASSERT_EQ(static_cast<int>(flares.size()), c.count);
        const LensFlare& f0 = *flares[0];
        EXPECT_DOUBLE_EQ(f0.sprite->size, c.size0);
        EXPECT_EQ(f0.sprite->texture, 100u + c.entry0);
        EXPECT_EQ(f0.sprite->imageHeight, 64 + c.entry0);
        EXPECT_DOUBLE_EQ(f0.intensity, c.intensity0);
        EXPECT_DOUBLE_EQ(f0.redScale, c.red0);
        EXPECT_DOUBLE_EQ(f0.greenScale, c.green0);
        EXPECT_DOUBLE_EQ(f0.blueScale, c.blue0);
        EXPECT_DOUBLE_EQ(f0.axisPos, c.axis0);
        EXPECT_DOUBLE_EQ(flares[1]->sprite->size, c.size1);
        EXPECT_EQ(flares[1]->sprite->texture, 100u + c.entry1);
        EXPECT_DOUBLE_EQ(flares[1]->axisPos, c.axis1);
        const double step = 3.0 / c.count;
        for (int k = 1; k <= c.count; ++k) {
            const LensFlare& f = *flares[k - 1];
            EXPECT_LE(std::fabs(f.axisPos - k * step), step / 2 + 1e-12) << k;
            EXPECT_EQ(f.source, sun);
            EXPECT_EQ(f.fade, 0);
            EXPECT_EQ(f.sprite->position.x, 0); // unplaced until its first update
        }
    }
}

TEST_F(LensFlareTest, CountsStayWithinTheirRanges) {
    for (int fast : {0, 1}) {
        UseFastCodec.value = fast;
        const int lo = fast ? 4 : 5;
        const int hi = fast ? 8 : 15;
        bool seen[16] = {};
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            sceneList.destroyAll();
            sun = new Sun;
            sun->screenPos.set(0.1, 0.7, 0.9);
            seedRand15(seed);
            spawnLensFlares(*sun);
            const int n = static_cast<int>(all<LensFlare>().size());
            ASSERT_GE(n, lo);
            ASSERT_LE(n, hi);
            seen[n] = true;
        }
        for (int n = lo; n <= hi; ++n) {
            EXPECT_TRUE(seen[n]) << n;
        }
    }
}

TEST_F(LensFlareTest, SunOnTheCentreGetsNoneAndDrawsNothing) {
    sun->screenPos.set(0.5, 0.5, 0.9);
    const uint32_t state = rand15State();
    spawnLensFlares(*sun);
    EXPECT_TRUE(all<LensFlare>().empty());
    EXPECT_EQ(rand15State(), state);
}

// Straight above the centre the far edge counts as 10 units: the row runs far off the screen.
TEST_F(LensFlareTest, SunOnTheVerticalThrowsItsRowFarOut) {
    sun->screenPos.set(0.5, 0.3, 0.9);
    spawnLensFlares(*sun);
    const auto flares = all<LensFlare>();
    const double s = 10 / 0.2;
    double farthest = 0;
    for (LensFlare* f : flares) {
        farthest = std::max(farthest, f->axisPos);
    }
    EXPECT_GT(farthest, s * (1 - 1.5 / flares.size()));
}

// Every frame each element sits on the line from its sun through the centre and takes the sun's
// colour; when the sun goes, the element ends one walk later and its sprite one walk after that,
// drawn meanwhile with its last place and colour.
TEST_F(LensFlareTest, ElementsFollowTheirSunFadeInAndEndAfterIt) {
    sun->screenPos.set(0.2, 0.3, 0.8);
    sun->brightness = 0.5;
    sun->flareStrength = 0.1;
    spawnLensFlares(*sun);
    auto flares = flaresInOrder();
    for (LensFlare* f : flares) {
        f->update();
    }
    for (LensFlare* f : flares) {
        const Vec3& p = f->sprite->position;
        EXPECT_DOUBLE_EQ(p.x, 0.2 + f->axisPos * 0.3);
        EXPECT_DOUBLE_EQ(p.y, 0.3 + f->axisPos * 0.2);
        EXPECT_DOUBLE_EQ(p.z, 0.8 - f->axisPos * 0.8);
        EXPECT_DOUBLE_EQ(f->fade, 0.01);
        const Color4& c = f->sprite->color;
        EXPECT_DOUBLE_EQ(c.r, std::min(1.0, sun->baseColor.x * f->redScale * f->intensity));
        EXPECT_DOUBLE_EQ(c.b, std::min(1.0, sun->baseColor.z * f->blueScale * f->intensity));
        EXPECT_DOUBLE_EQ(c.a, 0.1 * 0.5 * 0.01);
    }
    sun->screenPos.set(0.7, 0.6, 0.8); // the sun moves: the row turns with it
    flares[0]->update();
    EXPECT_DOUBLE_EQ(flares[0]->sprite->position.x, 0.7 - flares[0]->axisPos * 0.2);
    for (int i = 0; i < 300; ++i) {
        flares[0]->update();
    }
    EXPECT_EQ(flares[0]->fade, 1);

    const Vec3 lastPlace = flares[0]->sprite->position;
    const Color4 lastColour = flares[0]->sprite->color;
    camera.eye.z = sun->position.z - 1; // passed
    sceneList.updateAll(); // the sun ends and lets go of its elements (which stand before it)
    EXPECT_EQ(Sun::liveCount, 0);
    flares = flaresInOrder();
    ASSERT_FALSE(flares.empty());
    EXPECT_EQ(flares[0]->source, nullptr);
    sceneList.updateAll(); // the elements end; their sprites are marked
    EXPECT_TRUE(all<LensFlare>().empty());
    const auto sprites = all<ScreenSprite>();
    ASSERT_EQ(sprites.size(), flares.size());
    bool found = false;
    for (ScreenSprite* s : sprites) {
        EXPECT_TRUE(s->finished);
        if (s->position.x == lastPlace.x && s->position.y == lastPlace.y &&
            s->color.a == lastColour.a) {
            found = true;
        }
    }
    EXPECT_TRUE(found);
    sceneList.updateAll();
    EXPECT_EQ(sceneList.head(), nullptr);
}

} // namespace
