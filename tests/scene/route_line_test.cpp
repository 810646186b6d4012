#include "tests/scene/scene_fixture.h"

namespace {

class RouteLineTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        SidebandData.value = 1;
    }
    // A new sun of `kind`; true when it received a line.
    static bool sunGetsLine(SunKind kind) {
        const int before = RouteLine::liveCount;
        Sun::forcedKind = kind;
        new Sun;
        return RouteLine::liveCount == before + 1;
    }
};

TEST_F(RouteLineTest, OnlySidebandDataOneMakesLines) {
    for (int value : {0, 2, -1}) {
        SidebandData.value = value;
        EXPECT_FALSE(sunGetsLine(Ordinary)) << value;
        EXPECT_FALSE(RouteLine::routePointSet);
    }
}

TEST_F(RouteLineTest, OrdinarySunsAreStrungTogetherFromALineOfLengthZero) {
    ASSERT_TRUE(sunGetsLine(Ordinary));
    auto* first = all<Sun>()[0];
    auto* line = all<RouteLine>()[0];
    EXPECT_EQ(line->from.x, first->position.x);
    EXPECT_EQ(line->to.x, first->position.x);
    EXPECT_EQ(line->to.y, first->position.y);
    EXPECT_EQ(line->fade, 0);

    EXPECT_FALSE(sunGetsLine(Giant)); // other kinds neither get a line nor move the route
    EXPECT_FALSE(sunGetsLine(Close));
    ASSERT_TRUE(sunGetsLine(Ordinary));
    auto* second = all<Sun>()[0];
    line = all<RouteLine>()[0];
    EXPECT_EQ(line->from.x, second->position.x);
    EXPECT_EQ(line->to.x, first->position.x);
    EXPECT_EQ(RouteLine::routePoint.x, second->position.x);
}

// Creation stops at 25 lines and resumes only once 16 or fewer remain; any kind moves the latch.
TEST_F(RouteLineTest, FullLatchHoldsBetween25And16) {
    struct Step {
        int alive;
        SunKind kind;
        bool line, fullAfter;
    } steps[] = {
        {24, Ordinary, true, false}, {25, Giant, false, true},    {25, Ordinary, false, true},
        {20, Ordinary, false, true}, {17, Ordinary, false, true}, {16, Nova, false, false},
        {17, Ordinary, true, false}, {24, Ordinary, true, false},
    };
    for (const auto& s : steps) {
        sceneList.destroyAll();
        RouteLine::liveCount = s.alive; // stands for lines alive elsewhere
        EXPECT_EQ(sunGetsLine(s.kind), s.line) << s.alive << " kind " << s.kind;
        EXPECT_EQ(RouteLine::full, s.fullAfter) << s.alive;
    }
    sceneList.destroyAll();
    RouteLine::liveCount = 0;
}

// The line dims over the last 30000 units before its nearer end, goes negative behind the camera
// and ends once both ends are passed.
TEST_F(RouteLineTest, FadesInDimsNearTheCameraAndEndsPastBothEnds) {
    auto* line = new RouteLine(Vec3(0, 0, -50000), Vec3(0, 0, -90000));
    struct Case {
        double eyeZ, nearFactor;
        bool finished;
    } cases[] = {
        {0, 1, false},
        {-35000, 0.5, false},
        {-56000, -0.2, false},
        {-90001, -40001.0 / 30000, true},
    };
    for (const auto& c : cases) {
        camera.eye.z = c.eyeZ;
        line->update();
        EXPECT_DOUBLE_EQ(line->nearFactor, c.nearFactor) << c.eyeZ;
        EXPECT_EQ(line->isFinished(), c.finished) << c.eyeZ;
    }
    EXPECT_DOUBLE_EQ(line->fade, 4 * 0.02 * 0.35);
    for (int i = 0; i < 200; ++i) {
        line->update();
    }
    EXPECT_EQ(line->fade, 0.7);
}

} // namespace
