/*
 * Draws overlay sprites and camera-facing quads with a plain white texture and judges them by
 * where the lit pixels of the grabbed frame lie. A shared fixture uploads the texture once for a
 * suite, resets the drawing state before each test and clears the global scene list after it.
 * Sprites are placed by fractions of the screen, while billboards go through the global camera,
 * which their fixture sets up first. A test that resets the drawing state halfway must apply the
 * camera again before it draws.
 */
#include "saver/camera/camera3d.h"
#include "saver/host/screen_info.h"
#include "saver/scene/billboard.h"
#include "saver/scene/scene_object.h"
#include "saver/scene/screen_sprite.h"
#include "tests/imagery/gl_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A plain white 64 x 64 texture, so that lit pixels show exactly where a quad lies.
class TexturedQuadTest : public ::testing::Test {
  protected:
    // Runs once for each suite built on this fixture, derived ones included, so every suite
    // uploads a texture of its own into the shared handle and deletes it at its end.
    static void SetUpTestSuite() {
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        const std::vector<unsigned char> pixels(64 * 64 * 3, 255);
        // Only level 0 is uploaded. The default minifying filter wants mipmaps and would leave the
        // texture incomplete, so a filter without them has to be set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A row is 64 x 3 = 192 bytes, a multiple of 4, so the default unpack alignment adds no
        // padding and the 12288 bytes are read exactly.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    static void TearDownTestSuite() { glDeleteTextures(1, &white_); }
    void SetUp() override { resetDrawingState(); }
    // The tests make their objects with plain new and do not delete them; clearing the list here
    // keeps one test's objects out of the next.
    void TearDown() override { sceneList.destroyAll(); }

    static GLuint white_;
};

GLuint TexturedQuadTest::white_ = 0;

class ScreenSpriteTest : public TexturedQuadTest {
  protected:
    // x and y give the centre as fractions of the screen and size is a fraction of its width. The
    // equal image sides make the quad square in screen pixels; colour stays at its default, opaque
    // white.
    ScreenSprite* makeSprite(double x, double y, double size) {
        auto* sprite = new ScreenSprite;
        sprite->position.set(x, y, 0);
        sprite->size = size;
        sprite->imageWidth = 64;
        sprite->imageHeight = 64;
        sprite->texture = white_;
        return sprite;
    }
};

TEST_F(ScreenSpriteTest, StartsWhiteOpaqueAndUnplaced) {
    ScreenSprite* sprite = new ScreenSprite;
    EXPECT_EQ(sprite->color.r, 1);
    EXPECT_EQ(sprite->color.a, 1);
    EXPECT_EQ(sprite->size, 0);
    EXPECT_EQ(sprite->texture, kNoTexture);
    EXPECT_EQ(sprite->position.x, 0);
    // The constructor itself puts the sprite at the head of the scene list, so no separate step
    // registers it.
    EXPECT_EQ(sceneList.head(), sprite);
}

TEST_F(ScreenSpriteTest, KeepsThePicturesAspectOnTheWholeScreen) {
    // A 64 x 64 sprite of size 0.05 on a 1280 x 1024 screen: 0.05 of the width and
    // 0.025 x 1.25 x 2 = 0.0625 of the height.
    screenInfo.screenWidth = 1280;
    screenInfo.screenHeight = 1024;
    makeSprite(0.5, 0.25, 0.05)->drawOverlay();
    const Box box = litBox(grabFrame());
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(box.width(), 0.05 * kWindowWidth, 1);
    EXPECT_NEAR(box.height(), 0.0625 * kWindowHeight, 1);
    // right is the last lit column, so the far edge lies at right + 1: columns 10 to 19 have their
    // centre at (10 + 19 + 1) / 2 = 15.
    EXPECT_NEAR((box.left + box.right + 1) * 0.5, 0.5 * kWindowWidth, 1);
    EXPECT_NEAR((box.top + box.bottom + 1) * 0.5, 0.25 * kWindowHeight, 1) << "y runs downward";
}

struct SpriteCase {
    const char* name;
    double x;
    double alpha;
    bool draws;
};

class SpriteVisibility : public ScreenSpriteTest,
                         public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpriteVisibility, DrawsOnlyWhenPlacedAndNotTransparent) {
    const SpriteCase c = GetParam();
    ScreenSprite* sprite = makeSprite(c.x, 0.5, 0.1);
    sprite->color.set(1, 1, 1, c.alpha);
    sprite->drawOverlay();
    EXPECT_EQ(!litBox(grabFrame(), 0).empty(), c.draws);
}

// Each condition is tried at zero and just above it, with the other one met. An x of exactly 0
// counts as not placed; at 0.001 the sprite of width 0.1 hangs half off the left edge, but still
// reaches to 0.051 of the width.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteVisibility,
                         ::testing::Values(SpriteCase{"AlphaZero", 0.5, 0, false},
                                           SpriteCase{"AlphaAboveZero", 0.5, 0.05, true},
                                           SpriteCase{"XZero", 0, 1, false},
                                           SpriteCase{"XJustRightOfZero", 0.001, 1, true}),
                         [](const ::testing::TestParamInfo<SpriteCase>& info) {
                             // GoogleTest builds the test's name from this, so the case names must
                             // be unique and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

TEST_F(ScreenSpriteTest, LeavesTheProjectionSelectedAndUnchanged) {
    expectOverlayDrawLeavesProjectionSelectedAndUnchanged(
        [&] { makeSprite(0.5, 0.5, 0.2)->drawOverlay(); });
}

TEST_F(ScreenSpriteTest, WithoutAPictureSizeNothingIsDrawn) {
    ScreenSprite* sprite = makeSprite(0.5, 0.5, 0.2);
    // Everything else is as for a visible sprite, so only the missing width can keep the frame
    // dark.
    sprite->imageWidth = 0;
    sprite->drawOverlay();
    EXPECT_TRUE(litBox(grabFrame(), 0).empty());
}

// Billboards are drawn through the camera looking down -z from the origin.
class BillboardTest : public TexturedQuadTest {
  protected:
    // The camera is a global that other tests may have moved, so it is built afresh. apply() comes
    // after the fields and the window size are set, and after the base class has reset the drawing
    // state.
    void SetUp() override {
        TexturedQuadTest::SetUp();
        camera = Camera3d();
        camera.resize(kWindowWidth, kWindowHeight);
        camera.eye.set(0, 0, 0);
        camera.target.set(0, 0, -1000);
        camera.up.set(0, 1, 0);
        camera.apply();
        glDisable(GL_DEPTH_TEST);
    }
    // Position and size are in world units here, not fractions of the screen. Colour and angle
    // keep their defaults unless the test changes them.
    Billboard* makeBillboard(double x, double y, double z, double size) {
        auto* board = new Billboard;
        board->position.set(x, y, z);
        board->size = size;
        board->texture = white_;
        return board;
    }
};

TEST_F(BillboardTest, FacesTheViewerAsASquareAroundItsCentre) {
    makeBillboard(0, 0, -1000, 100)->render();
    const Frame frame = grabFrame();
    const Box box = litBox(frame);
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(box.width(), box.height(), 1);
    EXPECT_NEAR((box.left + box.right + 1) * 0.5, kWindowWidth / 2, 1);
    EXPECT_NEAR((box.top + box.bottom + 1) * 0.5, kWindowHeight / 2, 1);
    EXPECT_EQ(frame.brightest(kWindowWidth / 2, kWindowHeight / 2), 255);
}

TEST_F(BillboardTest, AlphaZeroDrawsNothing) {
    Billboard* board = makeBillboard(0, 0, -1000, 100);
    board->color.set(1, 1, 1, 0);
    board->render();
    EXPECT_TRUE(litBox(grabFrame(), 0).empty());
}

TEST_F(BillboardTest, OutsideTheViewDrawsNothing) {
    makeBillboard(0, 0, 5000, 100)->render(); // behind the camera
    EXPECT_TRUE(litBox(grabFrame(), 0).empty());
}

TEST_F(BillboardTest, DepthTestIsLeftAsItWas) {
    Billboard* board = makeBillboard(0, 0, -1000, 100);
    // Both states are needed: a draw that simply ended by switching the test on, or off, would
    // pass one round and fail the other.
    for (bool on : {true, false}) {
        if (on) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        board->render();
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, on);
    }
}

// Nothing is cleared between the two draws. 0.25 x 255 is about 64, and the second draw brings it
// to about 128; a blend that replaced the colour would leave it at 64.
TEST_F(BillboardTest, DrawingTwiceAddsTheLightTwice) {
    Billboard* board = makeBillboard(0, 0, -1000, 100);
    board->color.set(0.25, 0.25, 0.25, 1);
    board->render();
    const int once = grabFrame().brightest(kWindowWidth / 2, kWindowHeight / 2);
    board->render();
    const int twice = grabFrame().brightest(kWindowWidth / 2, kWindowHeight / 2);
    EXPECT_NEAR(once, 64, 1);
    EXPECT_NEAR(twice, 2 * once, 1);
}

TEST_F(BillboardTest, AngleTurnsOnAxisBoardsInPlaceAndSwingsOthersAroundTheAxis) {
    Billboard* onAxis = makeBillboard(0, 0, -1000, 100);
    onAxis->render();
    const Box straight = litBox(grabFrame());
    // The second box must show the turned quad alone, so the frame starts afresh, with the camera
    // and depth test set as SetUp leaves them.
    resetDrawingState();
    camera.apply();
    glDisable(GL_DEPTH_TEST);
    onAxis->angle = 90;
    onAxis->render();
    const Box turned = litBox(grabFrame());
    // A square turned by 90 degrees about its own centre covers the same pixels, so the box must
    // not move.
    EXPECT_NEAR(turned.left, straight.left, 1);
    EXPECT_NEAR(turned.top, straight.top, 1);
    EXPECT_NEAR(turned.width(), straight.width(), 1);

    // Off the axis to the right: a quarter turn about z carries it above the centre.
    resetDrawingState();
    camera.apply();
    glDisable(GL_DEPTH_TEST);
    Billboard* offAxis = makeBillboard(300, 0, -1000, 50);
    offAxis->angle = 90;
    offAxis->render();
    const Box swung = litBox(grabFrame());
    ASSERT_FALSE(swung.empty());
    // The turn takes (300, 0) to (0, 300): the middle of the box returns to the centre column.
    // Rows count downward, so a bottom smaller than half the height puts the whole box above the
    // centre.
    EXPECT_NEAR((swung.left + swung.right + 1) * 0.5, kWindowWidth / 2, 1);
    EXPECT_LT(swung.bottom, kWindowHeight / 2);
}

} // namespace
