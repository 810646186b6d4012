#include "platform/headless/egl_context.h"
#include "saver/camera/camera3d.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

class CameraGl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(context.create(800, 600));
        screenInfo.clientWidth = 800;
        screenInfo.clientHeight = 600;
        glViewport(0, 0, 800, 600);
        seedRand15(1);
        cam.resize(800, 600);
        frameClock.frameSeconds = 0.5;
        cam.update();
        cam.apply();
    }
    HeadlessGlContext context;
    Camera3d cam;
};

TEST_F(CameraGl, TargetProjectsToTheScreenCentre) {
    double out[3];
    cam.projectToScreen(cam.target, out);
    EXPECT_NEAR(out[0], 0.5, 1e-9);
    EXPECT_NEAR(out[1], 0.5, 1e-9);
    EXPECT_GT(out[2], 0);
    EXPECT_LT(out[2], 1);
}

TEST_F(CameraGl, ProjectionRunsFromTheTopLeftWithTheRoll) {
    // With no roll the camera's up is -y, so a point at +y lies below the centre.
    cam.rollAngle = 0;
    cam.up.set(0, -1, 0);
    cam.apply();
    double below[3], right[3];
    cam.projectToScreen(Vec3(0, 1000, cam.eye.z - 10000), below);
    cam.projectToScreen(Vec3(-1000, 0, cam.eye.z - 10000), right);
    EXPECT_NEAR(below[0], 0.5, 1e-9);
    EXPECT_GT(below[1], 0.5);
    EXPECT_GT(right[0], 0.5); // looking down -z with up -y: -x is on the right
    EXPECT_NEAR(right[1], 0.5, 1e-9);
}

TEST_F(CameraGl, SphereTestsUseTheRawPlanes) {
    struct Case {
        double ahead;
        double radius;
        bool outside;
    } cases[] = {
        {500, 0, false},   {319000, 0, false}, {1000, 5, false},
        {-10, 10, true},   {-10, 30, false}, // the near plane's raw value there is -22
        {330000, 0, true}, {0.5, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cam.isSphereOutside(Vec3(cam.eye.x, cam.eye.y, cam.eye.z - c.ahead), c.radius),
                  c.outside)
            << c.ahead << " " << c.radius;
    }
    // Far off to the side of the view, large enough to reach back in.
    const Vec3 aside(1e6, 0, cam.eye.z - 1000);
    EXPECT_TRUE(cam.isSphereOutside(aside, 0));
}

TEST_F(CameraGl, NearPlaneRawValueBehindTheEye) {
    const double* n = cam.frustum[4];
    const Vec3 p(cam.eye.x, cam.eye.y, cam.eye.z + 10);
    EXPECT_NEAR(n[0] * p.x + n[1] * p.y + n[2] * p.z + n[3], -22, 1e-3);
}

// A week out along the flight the view, the planes and the projection are those of the start,
// shifted with the eye: nothing of the eye's distance reaches a single-precision GL matrix.
TEST_F(CameraGl, AWeekOutTheViewIsTheSameAsAtTheStart) {
    const Vec3 offsets[] = {{0, 0, -1000}, {3000, -2000, -25000}, {-40000, 31000, -79000}};
    auto planeValue = [&](int plane, const Vec3& p) {
        const double* f = cam.frustum[plane];
        return f[0] * p.x + f[1] * p.y + f[2] * p.z + f[3];
    };
    double atStart[3][3], planesAtStart[3][6];
    for (int i = 0; i < 3; ++i) {
        Vec3 p = cam.eye;
        p += offsets[i];
        cam.projectToScreen(p, atStart[i]);
        for (int plane = 0; plane < 6; ++plane) {
            planesAtStart[i][plane] = planeValue(plane, p);
        }
    }
    float glView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, glView);
    EXPECT_EQ(glView[14], 0); // the eye sits at the origin of what GL draws

    const double week = 3600.0 * 7 * 24 * 3600;
    cam.eye.z -= week;
    cam.target.z -= week;
    cam.apply();
    glGetFloatv(GL_MODELVIEW_MATRIX, glView);
    EXPECT_EQ(glView[14], 0);
    for (int i = 0; i < 3; ++i) {
        Vec3 p = cam.eye;
        p += offsets[i];
        double out[3];
        cam.projectToScreen(p, out);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(out[k], atStart[i][k], 1e-9) << "probe " << i << " coordinate " << k;
        }
        for (int plane = 0; plane < 6; ++plane) {
            EXPECT_NEAR(planeValue(plane, p), planesAtStart[i][plane], 1e-5)
                << "probe " << i << " plane " << plane;
        }
    }
}

} // namespace
