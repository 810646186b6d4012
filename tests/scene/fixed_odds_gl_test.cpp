// Fixed numbers seen only in the picture: the order of the flare pictures, a nebula's flash
// (due on average every 0.1 s, triple one time in eight) and the two hardware notes' words.
#include "saver/host/frame_pipeline.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/imagery/resource_textures.h"
#include "saver/overlay/font.h"
#include "saver/overlay/readouts.h"
#include "saver/scene/lensflaremgr.h"
#include "saver/scene/nebula.h"
#include "tests/imagery/gl_environment.h"
#include "tests/scene/scene_fixture.h"
#include "tests/scene/seed_search.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {

using FixedOddsGl = SceneFixture;

// Entry 3 is the evenly dark disc (193), entry 4 the disc that brightens to its rim and carries
// its grey as alpha (192).
TEST_F(FixedOddsGl, FlarePicturesStandEvenDiscFourthRimDiscFifth) {
    lensFlareMgr.loadTextures();
    const auto texel = [](int entry, int x, int y) {
        glBindTexture(GL_TEXTURE_2D, lensFlareMgr.images[entry].texture);
        const std::vector<unsigned char> rgba = readBoundTexture(0, 4);
        const int w = boundTextureWidth(0);
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto evenCentre = texel(3, 32, 32);
    const auto evenInside = texel(3, 20, 32);
    EXPECT_NEAR(evenCentre[0], 43, 3);
    EXPECT_NEAR(evenInside[0], evenCentre[0], 3);
    const auto rimCentre = texel(4, 32, 32);
    const auto rimInside = texel(4, 6, 32);
    EXPECT_GT(rimInside[0], rimCentre[0] + 20) << "brighter toward the rim";
    EXPECT_EQ(rimInside[3], rimInside[0]) << "alpha equals the grey";
}

class NebulaFlash : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        image_.assign(4 * 4 * 4, 255);
        cloudImage = image_.data();
        cloudImageSize = 4;
        cloudTint.set(40, 40, 40);
        cloudCoverage = 12;
        cloudState.store(CloudReady);
        Nebula::lastSpawnMilliseconds = 0;
        useDrivenTime(10000000000); // past the spawner's two seconds
        spawnNebulae();
        ASSERT_EQ(Nebula::liveCount, 1);
        nebula = static_cast<Nebula*>(sceneList.head()->next); // its cloud stands before it
        nebula->fade = 1;
        nebula->maxFlashes = 8;
        camera.target.set(0, 0, -1000); // looking down -z from the origin
        nebula->position.z = camera.eye.z - 117000;
        nebula->update();
    }
    void TearDown() override {
        sceneList.destroyAll();
        cloudImage = nullptr;
        cloudState.store(CloudWanted);
        SceneFixture::TearDown();
    }
    // The cloud's light at the centre after one draw.
    int centreLight() {
        resetDrawingState();
        camera.apply();
        glDisable(GL_DEPTH_TEST);
        nebula->draw();
        return grabFrame().at(kWindowWidth / 2, kWindowHeight / 2)[0];
    }
    std::vector<unsigned char> image_;
    Nebula* nebula = nullptr;
};

// At 20 ms a frame the flash is due when the draw is a multiple of 6 (0.1 / 0.02 + 1), at 30 ms
// of 4; the flash triples the light when the next draw is a multiple of 8.
TEST_F(NebulaFlash, DueEveryTenthOfASecondAndTripleOneTimeInEight) {
    using Draws = std::array<int, 2>;
    struct Case {
        const char* name;
        double frameSeconds;
        bool (*wanted)(const Draws&);
        int light, draws;
    } cases[] = {
        {"no flash", 0.02, [](const Draws& d) { return d[0] % 6 == 5 && d[0] % 11 == 0; }, 1, 1},
        {"double", 0.02,
         [](const Draws& d) { return hitsExactly(d[0], 6) && d[1] % 8 == 4 && d[1] % 7 == 0; }, 2,
         2},
        {"triple", 0.02,
         [](const Draws& d) { return hitsExactly(d[0], 6) && hitsExactly(d[1], 8); }, 3, 2},
        {"at 30 ms", 0.03, [](const Draws& d) { return hitsExactly(d[0], 4) && d[1] % 8 == 3; }, 2,
         2},
    };
    seedRand15(1);
    frameClock.frameSeconds = 0.02;
    nebula->maxFlashes = 0; // no draw, no flash: the cloud's own light
    const int once = centreLight();
    ASSERT_GT(once, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nebula->maxFlashes = 8;
        nebula->flashes = 0;
        frameClock.frameSeconds = c.frameSeconds;
        const uint32_t seed = seedWhoseDraws<2>(c.wanted);
        uint32_t after = seed;
        for (int i = 0; i < c.draws; ++i) {
            nextRand15(after);
        }
        seedRand15(seed);
        const int light = centreLight();
        EXPECT_NEAR(light, once * c.light, c.light);
        EXPECT_EQ(nebula->flashes, c.light > 1 ? 1 : 0);
        EXPECT_EQ(rand15State(), after) << "the second draw only for a flash";
    }
}

// The two notes read word for word as given: each drawn alone matches its text drawn centred.
TEST(HardwareNotes, ReadWordForWord) {
    resetDrawingState();
    fontAdvance = 8;
    buildFontLists();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    ASSERT_TRUE(loadJpegTexture(142));
    fontTexture = static_cast<int>(name);
    const auto overlay = [](auto draw) {
        resetDrawingState();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        draw();
        return grabFrame();
    };
    struct Case {
        bool accelerated;
        int colourBits;
        double y;
        const char* text;
    } cases[] = {
        {false, 32, 0.805,
         "NOTE: Inadequate video performance. Please update your videocard drivers."},
        {true, 16, 0.86, "NOTE: 16-bit color detected. Please use 24 or 32 bit color if possible."},
    };
    UCS.value = 1;
    frameClock.secondsSinceStart = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        screenInfo.hardwareAccelerated = c.accelerated;
        screenInfo.colourBits = c.colourBits;
        const Frame notes = overlay([] { drawHardwareNotes(); });
        const Frame text = overlay([&c] { drawCentredWrapped(c.y, Color4(1, 1, 1, 1), c.text); });
        EXPECT_FALSE(litBox(text).empty());
        EXPECT_TRUE(notes == text);
    }
    fontTexture = -1;
    deleteFontLists();
}

} // namespace
