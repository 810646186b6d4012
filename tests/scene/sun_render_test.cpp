// The real pipeline on driven time with every sun made a giant: its red-orange glow shows where
// the sun projects, and its lens flares lie on the line from the sun through the screen centre.
#include "saver/camera/camera3d.h"
#include "saver/camera/math_helpers.h"
#include "saver/host/frame_pipeline.h"
#include "saver/scene/billboard.h"
#include "saver/scene/lens_flare.h"
#include "saver/scene/screen_sprite.h"
#include "saver/scene/sun.h"
#include "tests/gl/offscreen_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::vector<Sun*> suns() {
    std::vector<Sun*> found;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        if (auto* s = dynamic_cast<Sun*>(o)) {
            found.push_back(s);
        }
    }
    return found;
}

std::vector<LensFlare*> flaresOf(const Sun* sun) {
    std::vector<LensFlare*> found;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        LensFlare* f = o->asLensFlare();
        if (f != nullptr && f->source == sun) {
            found.push_back(f);
        }
    }
    return found;
}

// Half the glow's side in pixels where the sun is now.
double glowRadiusPixels(const Sun& sun) {
    const double ahead = camera.eye.z - sun.position.z;
    return sun.glow->size / (std::tan(degToRad(camera.fovY * 0.5)) * ahead) * kHeight / 2;
}

class SunRenderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Sun::forcedKind = Giant;
        saver_ = new OffscreenSaver(kWidth, kHeight, 12);
    }
    static void TearDownTestSuite() {
        delete saver_;
        Sun::forcedKind = -1;
    }
    static OffscreenSaver* saver_;
};

OffscreenSaver* SunRenderTest::saver_ = nullptr;

// Checked first, 18 s in: the largest glow on the screen. Where the glow is
// neither saturated nor faint, the picture has the proportions of the sun's colour.
TEST_F(SunRenderTest, GiantsGlowInTheirColourWhereTheyProject) {
    ASSERT_TRUE(saver_->ready());
    saver_->runFor(18);
    const Sun* sun = nullptr; // the largest glow whose centre is on the screen
    for (const Sun* s : suns()) {
        ASSERT_EQ(s->kind, Giant);
        const bool onScreen = s->screenPos.x > 0.1 && s->screenPos.x < 0.9 &&
                              s->screenPos.y > 0.1 && s->screenPos.y < 0.9;
        if (onScreen && (sun == nullptr || glowRadiusPixels(*s) > glowRadiusPixels(*sun))) {
            sun = s;
        }
    }
    ASSERT_NE(sun, nullptr);
    const Image image = saver_->grab();
    const double radius = glowRadiusPixels(*sun);
    ASSERT_GT(radius, 8);
    const double cx = sun->screenPos.x * kWidth;
    const double cy = sun->screenPos.y * kHeight;
    int matching = 0;
    int sampled = 0;
    for (int k = 0; k < 16; ++k) { // a ring at half the glow's radius
        const double angle = k * 3.14159265 / 8;
        const int x = static_cast<int>(cx + 0.45 * radius * std::cos(angle));
        const int y = static_cast<int>(cy + 0.45 * radius * std::sin(angle));
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
            continue;
        }
        const double r = image.at(x, y, 0);
        const double g = image.at(x, y, 1);
        const double b = image.at(x, y, 2);
        if (r >= 250 || r < 40) {
            continue;
        }
        ++sampled;
        const double scale = r / sun->baseColor.x;
        matching += std::fabs(g - scale * sun->baseColor.y) < 0.15 * r &&
                    std::fabs(b - scale * sun->baseColor.z) < 0.15 * r;
    }
    EXPECT_GE(sampled, 8);
    EXPECT_GE(matching, sampled * 3 / 4);
    const int x = static_cast<int>(cx);
    const int y = static_cast<int>(cy);
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
        EXPECT_EQ(image.at(x, y, 0), 255); // the core
    }
}

// Then on until a sun's row of flares is bright: the same frame drawn again without the flare
// sprites leaves a difference that lies wholly along the lines through the suns and the centre.
TEST_F(SunRenderTest, FlaresLieOnTheLineThroughTheScreenCentre) {
    ASSERT_TRUE(saver_->ready());
    const Sun* flaring = nullptr;
    for (int frame = 0; frame < 1000 && flaring == nullptr; ++frame) {
        saver_->paintOne(0.04);
        for (const Sun* s : suns()) {
            if (!s->flaresPending && !s->outsideView && s->flareStrength * s->brightness > 0.15 &&
                flaresOf(s).size() >= 5 && flaresOf(s)[0]->fade > 0.8) {
                flaring = s;
            }
        }
    }
    ASSERT_NE(flaring, nullptr);
    // Sprites were placed in the walk from the suns' places in the previous frame's draw.
    saver_->paintOne(0.04);
    std::map<const Sun*, Vec3> placed;
    for (const Sun* s : suns()) {
        placed[s] = s->screenPos;
    }
    saver_->paintOne(0.04);
    const Image with = saver_->grab();
    std::vector<ScreenSprite*> sprites;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        if (LensFlare* f = o->asLensFlare()) {
            sprites.push_back(f->sprite);
            f->sprite->color.a = 0;
        }
    }
    drawFrame();
    const Image without = saver_->grab();

    int onLine = 0;
    int offLine = 0;
    const double reach = 0.03 * kWidth * std::sqrt(2.0) + 2; // the largest sprite's half diagonal
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (with.brightest(x, y) - without.brightest(x, y) < 12) {
                continue;
            }
            bool near = false;
            for (const auto& [sun, p] : placed) {
                if (flaresOf(sun).empty()) {
                    continue;
                }
                // Distance from (x, y) to the line through the sun and the centre, in pixels.
                const double sx = p.x * kWidth, sy = p.y * kHeight;
                const double dx = kWidth / 2.0 - sx, dy = kHeight / 2.0 - sy;
                const double d =
                    std::fabs(dx * (y + 0.5 - sy) - dy * (x + 0.5 - sx)) / std::hypot(dx, dy);
                near = near || d <= reach;
            }
            (near ? onLine : offLine)++;
        }
    }
    EXPECT_GT(onLine, 30);
    EXPECT_EQ(offLine, 0);
}

} // namespace
