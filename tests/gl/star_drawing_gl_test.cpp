// The batched star drawing must light exactly the pixels that drawing each star on its own does.
#include "saver/camera/camera3d.h"
#include "saver/scene/star.h"
#include "saver/scene/star_drawing.h"
#include "tests/gl/offscreen_saver.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct Case {
    int width;
    int height;
    uint32_t seed;
    double seconds;    // of flight before the comparison: fade-in, spread in depth, some roll
    double flownAhead; // how far the camera has been moved on beforehand
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " seed " << c.seed << " after " << c.seconds << " s";
}

class StarDrawingGl : public ::testing::TestWithParam<Case> {};

Image starPass(const OffscreenSaver& saver, StarDrawing way) {
    starDrawing = way;
    glClear(GL_COLOR_BUFFER_BIT);
    camera.apply();
    glDisable(GL_DEPTH_TEST);
    drawStars();
    starDrawing = StarDrawing::Batched;
    return saver.grab();
}

TEST_P(StarDrawingGl, BatchedPixelsEqualOneByOne) {
    const Case c = GetParam();
    OffscreenSaver saver(c.width, c.height, c.seed);
    ASSERT_TRUE(saver.ready());
    camera.eye.z -= c.flownAhead;
    saver.runFor(c.seconds);

    int bigStars = 0;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        if (o->asStar() != nullptr) {
            bigStars += static_cast<Star*>(o->asStar())->pointSize == 2;
        }
    }
    EXPECT_GT(bigStars, 50); // both sizes, smoothed and not, are in the picture

    const Image oneByOne = starPass(saver, StarDrawing::OneByOne);
    const Image batched = starPass(saver, StarDrawing::Batched);
    int lit = 0, differing = 0;
    for (size_t i = 0; i < oneByOne.rgb.size(); ++i) {
        lit += oneByOne.rgb[i] > 0;
        differing += oneByOne.rgb[i] != batched.rgb[i];
    }
    EXPECT_GT(lit, 1500); // the field has faded in: there is something to compare
    EXPECT_EQ(differing, 0) << "of " << lit << " lit channel values";
}

INSTANTIATE_TEST_SUITE_P(Fields, StarDrawingGl,
                         ::testing::Values(
                             // small: points crowd and overlap, so the order of the sums counts
                             Case{320, 240, 5, 4.0, 0}, Case{1280, 720, 11, 6.0, 0},
                             // a week out along the flight
                             Case{640, 480, 3, 5.0, 3600.0 * 604800}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Case& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                    (c.flownAhead > 0 ? "_AWeekOut" : "_AtTheStart");
                         });

} // namespace
