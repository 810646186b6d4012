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

struct GlowSamples {
    int sampled = 0;  // pixels on two rings where the glow is neither saturated nor faint
    int matching = 0; // of those, pixels in the proportions of the glow's colour
};

// `alone` is the light the glow adds: the frame less the same frame drawn without this glow.
GlowSamples sampleGlow(const Image& frame, const Image& alone, const Sun& sun) {
    GlowSamples samples;
    const double radius = glowRadiusPixels(sun);
    const double cx = sun.screenPos.x * kWidth;
    const double cy = sun.screenPos.y * kHeight;
    for (double ring : {0.4, 0.55}) {
        for (int k = 0; k < 16; ++k) {
            const double angle = k * 3.14159265 / 8;
            const int x = static_cast<int>(cx + ring * radius * std::cos(angle));
            const int y = static_cast<int>(cy + ring * radius * std::sin(angle));
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || frame.brightest(x, y) >= 250 ||
                alone.at(x, y, 0) < 30) {
                continue;
            }
            ++samples.sampled;
            const double r = alone.at(x, y, 0);
            const Color4& c = sun.glow->color; // the sun's colour with this frame's flicker
            const double scale = r / c.r;
            samples.matching += std::fabs(alone.at(x, y, 1) - scale * c.g) < 0.1 * r + 3 &&
                                std::fabs(alone.at(x, y, 2) - scale * c.b) < 0.1 * r + 3;
        }
    }
    return samples;
}

Image difference(const Image& a, const Image& b) {
    Image d = a;
    for (size_t i = 0; i < d.rgb.size(); ++i) {
        d.rgb[i] = static_cast<unsigned char>(a.rgb[i] > b.rgb[i] ? a.rgb[i] - b.rgb[i] : 0);
    }
    return d;
}

// Checked first, 18 s in: of the glows centred on the screen, the one that shows most. Where the
// glow is neither saturated nor faint, the light it adds has the proportions of the glow's
// colour, which is the sun's red-orange with this frame's flicker.
TEST_F(SunRenderTest, GiantsGlowInTheirColourWhereTheyProject) {
    ASSERT_TRUE(saver_->ready());
    saver_->runFor(18);
    const Image frame = saver_->grab();
    const Sun* sun = nullptr;
    GlowSamples best;
    for (const Sun* s : suns()) {
        ASSERT_EQ(s->kind, Giant);
        const bool onScreen = s->screenPos.x > 0.1 && s->screenPos.x < 0.9 &&
                              s->screenPos.y > 0.1 && s->screenPos.y < 0.9;
        if (!onScreen || glowRadiusPixels(*s) <= 8) {
            continue;
        }
        const Color4 kept = s->glow->color;
        s->glow->color.a = 0; // draws nothing
        drawFrame();
        const Image alone = difference(frame, saver_->grab());
        s->glow->color = kept;
        const GlowSamples samples = sampleGlow(frame, alone, *s);
        if (samples.sampled > best.sampled) {
            sun = s;
            best = samples;
        }
    }
    ASSERT_NE(sun, nullptr);
    const Color4& c = sun->glow->color; // within the flicker of 40 ms frames of the sun's colour
    EXPECT_NEAR(c.r, sun->baseColor.x, 0.1);
    EXPECT_NEAR(c.g, sun->baseColor.y, 0.1);
    EXPECT_NEAR(c.b, sun->baseColor.z, 0.1);
    EXPECT_GT(c.r, c.g);
    EXPECT_GT(c.r, c.b);
    EXPECT_GE(best.sampled, 12);
    EXPECT_GE(best.matching, best.sampled * 9 / 10);
    EXPECT_EQ(frame.at(static_cast<int>(sun->screenPos.x * kWidth),
                       static_cast<int>(sun->screenPos.y * kHeight), 0),
              255); // the core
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
            if (with.brightest(x, y) - without.brightest(x, y) < 4) {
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
