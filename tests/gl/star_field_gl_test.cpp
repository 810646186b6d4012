#include "saver/camera/camera3d.h"
#include "saver/host/frame_pipeline.h"
#include "saver/scene/star.h"
#include "tests/gl/offscreen_saver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kLit = 12; // a pixel brighter than this in any channel shows a star

struct LitPixel {
    int x, y;
};

std::vector<LitPixel> litPixels(const Image& image) {
    std::vector<LitPixel> lit;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.brightest(x, y) > kLit) {
                lit.push_back({x, y});
            }
        }
    }
    return lit;
}

TEST(StarFieldGl, FirstFrameHasTheWholePopulationButShowsItOnlyAsItFadesIn) {
    OffscreenSaver saver(640, 480, 7);
    ASSERT_TRUE(saver.ready());
    saver.paintOne(0.04);
    // 2500 were made; the walk of the same frame took out those in the square's corners.
    EXPECT_GT(Star::liveCount, 1800);
    EXPECT_LT(Star::liveCount, 2150);
    saver.paintOne(0.04);
    EXPECT_GT(Star::liveCount, 1800);
    EXPECT_LT(litPixels(saver.grab()).size(), 50u); // barely faded in yet
    saver.runFor(3.0);
    const size_t lit = litPixels(saver.grab()).size();
    // About 60 % of the round field falls in a 4:3 view; big stars cover a few pixels.
    EXPECT_GT(lit, 900u);
    EXPECT_LT(lit, 4000u);
}

// For each lit pixel away from the centre, the nearest lit pixel a moment later (stars are sparse,
// so that is almost always the same star): how many moved outward, how many inward.
struct Flow {
    int outward = 0;
    int inward = 0;
};

Flow radialFlow(const Image& before, const Image& after) {
    Flow flow;
    const double cx = before.width / 2.0, cy = before.height / 2.0;
    for (const auto& p : litPixels(before)) {
        const double rx = p.x + 0.5 - cx, ry = p.y + 0.5 - cy;
        const double r = std::hypot(rx, ry);
        if (r < 80) {
            continue;
        }
        double best = 1e9, radial = 0;
        for (int y = p.y - 6; y <= p.y + 6; ++y) {
            for (int x = p.x - 6; x <= p.x + 6; ++x) {
                if (x < 0 || y < 0 || x >= after.width || y >= after.height ||
                    after.brightest(x, y) <= kLit) {
                    continue;
                }
                const double d = std::hypot(x - p.x, y - p.y);
                if (d < best) {
                    best = d;
                    radial = ((x - p.x) * rx + (y - p.y) * ry) / r;
                }
            }
        }
        if (radial > 0.5) {
            ++flow.outward;
        } else if (radial < -0.5) {
            ++flow.inward;
        }
    }
    return flow;
}

TEST(StarFieldGl, StarsStreamOutwardFromTheCentre) {
    OffscreenSaver saver(640, 480, 11);
    ASSERT_TRUE(saver.ready());
    saver.runFor(3.0);
    Image previous = saver.grab();
    for (int step = 0; step < 3; ++step) {
        saver.runFor(0.4);
        const Image next = saver.grab();
        const Flow flow = radialFlow(previous, next);
        EXPECT_GT(flow.outward, 300) << step;
        EXPECT_GT(flow.outward, 4 * flow.inward) << step;
        previous = next;
    }
}

TEST(StarFieldGl, TheFieldThatIsSeenIsRound) {
    // In a square window the field's corners would show if the square spawn area were drawn.
    OffscreenSaver saver(400, 400, 5);
    ASSERT_TRUE(saver.ready());
    saver.runFor(3.0);
    const Image image = saver.grab();
    int inside = 0, corners = 0;
    for (const auto& p : litPixels(image)) {
        const double r = std::hypot(p.x + 0.5 - 200, p.y + 0.5 - 200);
        (r < 200 ? inside : corners) += 1;
    }
    // The view of a square window at this angle is the square inscribed in the field's circle:
    // lit pixels reach the corners, and none were drawn before the walk removed the corner stars.
    EXPECT_GT(inside, 500);
    EXPECT_GT(corners, 50);
    EXPECT_EQ(Star::starHalfWidth, Star::starFieldRadius);
}

TEST(StarFieldGl, RollTurnsThePictureAboutItsCentre) {
    // The same scene drawn with the camera rolled a quarter turn is the first picture turned a
    // quarter turn (square window, so the view is the same shape).
    OffscreenSaver saver(256, 256, 3);
    ASSERT_TRUE(saver.ready());
    saver.runFor(3.0);
    camera.rollAngle = 0;
    camera.up.set(0, -1, 0);
    drawFrame();
    const Image straight = saver.grab();
    camera.up.set(1, 0, 0); // the up vector of a 90 degree roll
    drawFrame();
    const Image rolled = saver.grab();

    int matched = 0, total = 0;
    int matchedOtherWay = 0;
    for (const auto& p : litPixels(straight)) {
        const int dx = p.x - 128, dy = p.y - 128;
        auto litNear = [&](int cx, int cy) {
            for (int y = cy - 1; y <= cy + 1; ++y) {
                for (int x = cx - 1; x <= cx + 1; ++x) {
                    if (x >= 0 && y >= 0 && x < 256 && y < 256 && rolled.brightest(x, y) > kLit) {
                        return true;
                    }
                }
            }
            return false;
        };
        ++total;
        matched += litNear(128 - dy - 1, 128 + dx);
        matchedOtherWay += litNear(128 + dy, 128 - dx - 1);
    }
    ASSERT_GT(total, 200);
    EXPECT_GT(matched, total * 9 / 10);
    EXPECT_LT(matchedOtherWay, total / 2);
}

TEST(StarFieldGl, CameraRollsOverARun) {
    OffscreenSaver saver(320, 240, 9);
    ASSERT_TRUE(saver.ready());
    saver.runFor(12.0, 0.05);
    // 0.25 degrees per second per second from rest: at least some degrees after 12 s unless a
    // reversal came early; the rate is never zero for long.
    EXPECT_NE(camera.rollRate, 0);
    EXPECT_GT(std::fabs(camera.rollRate), 0.1);
}

} // namespace
