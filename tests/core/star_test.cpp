/*
 * Follows stars from creation to removal in a repeatable scene with a fixed view, seed and frame
 * time. spawnStars fills the global sceneList up to a fixed count, updateAll moves the stars
 * through update and isFinished, and finished ones drop out of the list and the live count. Other
 * tests set a star's fields by hand and call those two methods directly.
 */
#include "saver/camera/camera3d.h"
#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"
#include "saver/scene/star.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sceneList.destroyAll();
        camera = Camera3d();
        screenInfo.clientWidth = 800;
        screenInfo.clientHeight = 600;
        seedRand15(2024);
        camera.resize(800, 600);
        // Comes after resize, because the extent is derived from the camera's view.
        computeStarFieldExtent();
        frameClock.frameSeconds = 0.02;
    }
    void TearDown() override { sceneList.destroyAll(); }

    static int countStars() {
        int n = 0;
        for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
            n += o->asStar() != nullptr;
        }
        return n;
    }
};

TEST_F(StarTest, FieldExtentIsTheHalfDiagonalOfTheViewFarAhead) {
    // Half the height of the view at 80000 ahead. At 800 by 600 the half width is 4/3 of it, so
    // the half diagonal is 5/3 of it.
    const double h0 = std::tan(degToRad(112.5 * 0.5)) * 80000;
    EXPECT_NEAR(Star::starFieldRadius, h0 * 5 / 3, 1e-6);
    EXPECT_EQ(Star::starHalfWidth, Star::starFieldRadius);
    EXPECT_EQ(Star::starHalfHeight, Star::starFieldRadius);
}

TEST_F(StarTest, FirstFrameMakesExactly2500AndRemovalsAreReplacedOneForOne) {
    spawnStars();
    EXPECT_EQ(Star::liveCount, 2500);
    EXPECT_EQ(countStars(), 2500);
    sceneList.updateAll(); // the square field's corners leave at once: the seen field is round
    const int removed = 2500 - Star::liveCount;
    // A circle covers pi/4 of its square, so about 536 of 2500 stars should go; 200 leaves ample
    // room for chance.
    EXPECT_GT(removed, 200);
    spawnStars();
    EXPECT_EQ(Star::liveCount, 2500);
    EXPECT_EQ(countStars(), 2500);
}

TEST_F(StarTest, StarsOutsideTheRoundFieldNeverSurviveTheirFirstWalk) {
    spawnStars();
    sceneList.updateAll();
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        auto* s = static_cast<Star*>(o->asStar());
        ASSERT_LE(s->lateral, Star::starFieldRadius);
        // lateral is the distance from the z axis, and the round-field test relies on it matching
        // the position after each walk.
        ASSERT_DOUBLE_EQ(s->lateral, std::hypot(s->position.x, s->position.y));
        ASSERT_EQ(s->position.z, camera.eye.z - 80000);
    }
}

TEST_F(StarTest, SizeAndBrightnessFollowTheDrawnSize) {
    spawnStars();
    int big = 0;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        auto* s = static_cast<Star*>(o->asStar());
        // The colour's length is the drawn size times 0.5625, so dividing gives the size back.
        const double drawn = s->starColor.length() / 0.5625;
        ASSERT_GE(drawn, 0.5 - 1e-9);
        ASSERT_LE(drawn, 1.6 + 1e-9);
        ASSERT_EQ(s->pointSize, drawn >= 1.5 ? 2 : 1) << drawn;
        big += s->pointSize == 2;
    }
    // Sizes spread evenly over 0.5 to 1.6, and those from 1.5 up take 0.1 of that 1.1 span, or one
    // in eleven.
    EXPECT_NEAR(big / 2500.0, 1 / 11.0, 0.03);
}

TEST_F(StarTest, FadesInAndOutWithDistance) {
    spawnStars();
    // The cast holds because SetUp emptied the list, so it contains nothing but stars.
    auto* s = static_cast<Star*>(sceneList.head());
    // The factor rises from 0 at 30000 to 1 at 60000 and stays there: 45000 gives 15000 / 30000 =
    // 0.5.
    struct Case {
        double ahead, nearFactor;
        bool finished;
    } cases[] = {{80000, 1, false}, {60000, 1, false}, {45000, 0.5, false}, {30000, 0, true}};
    // On the axis the view cone cannot finish the star, so only distance decides.
    s->position.x = s->position.y = s->lateral = 0;
    for (const auto& c : cases) {
        s->position.z = camera.eye.z - c.ahead;
        s->update();
        EXPECT_DOUBLE_EQ(s->nearFactor, c.nearFactor) << c.ahead;
        EXPECT_EQ(s->isFinished(), c.finished) << c.ahead;
    }
    // One more step would pass 1, so the fade must stop there exactly.
    s->fade = 0.999;
    s->update();
    EXPECT_EQ(s->fade, 1);
}

TEST_F(StarTest, LeavingTheViewConeFinishesAStar) {
    spawnStars();
    auto* s = static_cast<Star*>(sceneList.head());
    s->position.z = camera.eye.z - 40000;
    // 0.0000125 is 1 / 80000, so at 40000 the cone is half the field radius wide; the two values
    // lie one percent either side of it.
    s->lateral = 40000 * 0.0000125 * Star::starFieldRadius * 1.01;
    EXPECT_TRUE(s->isFinished());
    s->lateral = 40000 * 0.0000125 * Star::starFieldRadius * 0.99;
    EXPECT_FALSE(s->isFinished());
}

// Size, red, green, blue, then x before y: from state 5 the fifth and sixth draws are 27660 and
// 31430, so a swap of the two coordinates moves the star.
TEST_F(StarTest, PositionTakesItsDrawsXBeforeY) {
    seedRand15(5);
    // The new star links itself into sceneList, so TearDown deletes it.
    auto* s = new Star;
    const double r = Star::starFieldRadius;
    EXPECT_DOUBLE_EQ(s->position.x, (27660 * (2 * r)) * kRandScale - r);
    EXPECT_DOUBLE_EQ(s->position.y, (31430 * (2 * r)) * kRandScale - r);
    // The first draw from state 5 is 54, and it sets the size.
    EXPECT_DOUBLE_EQ(s->starColor.length(), (54 * 1.1 * kRandScale + 0.5) * 0.5625);
}

} // namespace
