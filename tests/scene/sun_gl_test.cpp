// Glow textures, sun drawing and route lines on the headless context (800 x 600).
#include "saver/scene/billboard.h"
#include "saver/scene/lensflaremgr.h"
#include "saver/scene/sun_texture.h"
#include "tests/imagery/gl_environment.h"
#include "tests/scene/scene_fixture.h"

#include <GL/gl.h>

namespace {

int alphaAt(const std::vector<uint8_t>& pixels, int n, int row, int column) {
    return pixels[(static_cast<size_t>(row) * n + column) * 4 + 3];
}

// Bytes worked out by hand from the glow formula at 256 x 256: the centre, the named edge and
// corner pixels, and pixels on the middle row, the middle column, a ring and both diagonals,
// where the spiky glow A is brighter than the plain glow B.
TEST(SunGlow, PixelsHoldToTheByte) {
    struct Case {
        int row, column, spiky, plain;
    } cases[] = {
        {128, 128, 255, 255}, {128, 0, 2, 2},     {0, 0, 0, 0},         {255, 255, 0, 0},
        {128, 64, 47, 44},    {64, 128, 49, 44},  {100, 128, 131, 119}, {128, 100, 125, 119},
        {129, 158, 118, 113}, {100, 100, 89, 87}, {106, 150, 112, 109}, {90, 70, 38, 38},
        {200, 30, 4, 4},
    };
    const auto spiky = sunGlowPixels(256, SunGlow::Spiky);
    const auto plain = sunGlowPixels(256, SunGlow::Plain);
    ASSERT_EQ(spiky.size(), 256u * 256 * 4);
    for (const auto& c : cases) {
        EXPECT_EQ(alphaAt(spiky, 256, c.row, c.column), c.spiky) << c.row << "," << c.column;
        EXPECT_EQ(alphaAt(plain, 256, c.row, c.column), c.plain) << c.row << "," << c.column;
    }
    for (size_t i = 0; i < spiky.size(); i += 4) {
        ASSERT_EQ(spiky[i] & spiky[i + 1] & spiky[i + 2] & plain[i] & plain[i + 1] & plain[i + 2],
                  255);
    }
}

class SunGlTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        resetDrawingState();
        camera.update(); // looks down -z from here on
        camera.apply();
        glDisable(GL_DEPTH_TEST);
    }
    void TearDown() override {
        MaxDataResolutionPixels.value = 0;
        SceneFixture::TearDown();
    }
};

TEST_F(SunGlTest, TexturesAreUploadedWithTheirMipmaps) {
    buildSunTextures();
    ASSERT_NE(Sun::textureA, Sun::textureB);
    struct Case {
        uint32_t texture;
        SunGlow glow;
    } cases[] = {{Sun::textureA, SunGlow::Spiky}, {Sun::textureB, SunGlow::Plain}};
    for (const auto& c : cases) {
        glBindTexture(GL_TEXTURE_2D, c.texture);
        EXPECT_EQ(boundTextureWidth(0), 256);
        EXPECT_EQ(boundTextureWidth(8), 1);
        EXPECT_TRUE(readBoundTexture(0, 4) == sunGlowPixels(256, c.glow));
    }
    GLuint names[] = {Sun::textureA, Sun::textureB};
    glDeleteTextures(2, names);

    MaxDataResolutionPixels.value = 100; // the side halves until it fits
    buildSunTextures();
    glBindTexture(GL_TEXTURE_2D, Sun::textureA);
    EXPECT_EQ(boundTextureWidth(0), 64);
    EXPECT_TRUE(readBoundTexture(0, 4) == sunGlowPixels(64, SunGlow::Spiky));
}

// Flares start once the sun is less than 25000 units ahead, and only once.
TEST_F(SunGlTest, FlaresStartJustUnder25000UnitsAheadAndOnlyOnce) {
    Sun::forcedKind = Ordinary;
    auto* sun = new Sun;
    sun->position.set(3000, 2000, camera.eye.z - 25000);
    sun->draw();
    EXPECT_TRUE(sun->flaresPending);
    EXPECT_TRUE(all<LensFlare>().empty());
    EXPECT_NE(sun->screenPos.x, 0.5);
    EXPECT_NE(sun->screenPos.y, 0.5);
    EXPECT_FALSE(sun->outsideView);

    sun->position.z = camera.eye.z - 24999.99;
    sun->draw();
    EXPECT_FALSE(sun->flaresPending);
    const size_t made = all<LensFlare>().size();
    EXPECT_GE(made, 5u);
    sun->draw();
    EXPECT_EQ(all<LensFlare>().size(), made);

    sun->position.z = camera.eye.z + 100; // behind the camera: outside the view
    sun->draw();
    EXPECT_TRUE(sun->outsideView);
}

TEST_F(SunGlTest, SunOnTheLineOfFlightNeverGetsFlares) {
    Sun::forcedKind = Ordinary;
    auto* sun = new Sun;
    sun->position.set(0, 0, camera.eye.z - 20000);
    sun->draw();
    EXPECT_DOUBLE_EQ(sun->screenPos.x, 0.5);
    EXPECT_DOUBLE_EQ(sun->screenPos.y, 0.5);
    EXPECT_FALSE(sun->flaresPending);
    sun->position.x = 5000;
    sun->draw();
    EXPECT_TRUE(all<LensFlare>().empty());
}

// The glow is drawn once per pass and adds up: the centre pixel counts the passes. An ordinary
// sun adds one more pass at a third of its alpha.
TEST_F(SunGlTest, GlowPassesAddUpByKind) {
    buildSunTextures();
    struct Case {
        SunKind kind;
        int fastCodec;
        double passes;
    } cases[] = {
        {Ordinary, 0, 4.0 / 3}, {Ordinary, 1, 4.0 / 3}, {Close, 0, 2}, {Close, 1, 2},
        {Giant, 0, 4},          {Giant, 1, 3},          {Nova, 0, 3},  {Nova, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " fast " << c.fastCodec);
        glClear(GL_COLOR_BUFFER_BIT);
        sceneList.destroyAll();
        UseFastCodec.value = c.fastCodec;
        Sun::forcedKind = c.kind;
        auto* sun = new Sun;
        sun->position.set(0, 0, camera.eye.z - 40000);
        sun->flaresPending = false;
        sun->glow->position = sun->position;
        sun->glow->size = 8000;
        sun->glow->color.set(0.1, 0.1, 0.1, 0.5);
        sun->draw();
        const Frame frame = grabFrame();
        const double expected = 255 * 0.05 * c.passes;
        EXPECT_NEAR(frame.at(400, 300)[0], expected, 1 + c.passes); // each pass rounds
        EXPECT_EQ(sun->glow->color.a, 0.5);
    }
}

// Lines are drawn only below 85000 units of length; the alpha is the fade times the near factor.
TEST_F(SunGlTest, RouteLinesUnder85000UnitsAreDrawn) {
    struct Case {
        double length;
        bool drawn;
    } cases[] = {{84999, true}, {85000, false}};
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        sceneList.destroyAll();
        auto* line = new RouteLine(Vec3(-c.length / 2, 1000, camera.eye.z - 50000),
                                   Vec3(c.length / 2, 1000, camera.eye.z - 50000));
        line->fade = 0.7;
        line->nearFactor = 1;
        line->draw();
        const Frame frame = grabFrame();
        const Box box = litBox(frame, 20);
        EXPECT_EQ(box.empty(), !c.drawn) << c.length;
        if (c.drawn) {
            EXPECT_GT(box.width(), 300);
            EXPECT_LE(box.height(), 2);
            EXPECT_NEAR(frame.brightest((box.left + box.right) / 2, box.top), 0.25 * 0.7 * 255, 2);
        }
    }
}

} // namespace
