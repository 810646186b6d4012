/*
 * Draws text into the headless window and compares the pixels read back with the decoded font
 * picture, or with a second frame drawn another way. The fixture loads the font texture, the
 * display lists and a CPU copy of the picture once per suite, and each test starts from a cleared
 * window and a known GL state. Because blending is additive, a second drawing within one test
 * needs another reset first. Tests that change the shared font texture or the text scale put them
 * back themselves.
 */
#include "platform/platform.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/screen_info.h"
#include "saver/imagery/jpeg_decoder.h"
#include "saver/imagery/resource_textures.h"
#include "saver/overlay/font.h"
#include "tests/imagery/gl_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The font as the saver sets it up, and the decoded font picture to compare glyphs with.
class FontTest : public ::testing::Test {
  protected:
    // The parameterized suites derived from this fixture run this again, each after the previous
    // suite's teardown, so the statics are rebuilt for every suite.
    static void SetUpTestSuite() {
        fontAdvance = 8;
        buildFontLists();
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        ASSERT_TRUE(loadJpegTexture(142));
        // Reached only when the load succeeded, since a failed ASSERT_TRUE returns from the
        // function.
        fontTexture = static_cast<int>(name);
        ResourceBytes bytes;
        ASSERT_TRUE(platformFindResource("JPG", 142, bytes));
        int width = 0;
        int height = 0;
        // The static takes ownership from the PixelBuffer, so the picture outlives this function
        // until TearDownTestSuite frees it with delete[].
        picture_ = decodeJpeg(bytes.data, bytes.size, width, height).release();
    }
    static void TearDownTestSuite() {
        deleteFontLists();
        const auto name = static_cast<GLuint>(fontTexture);
        glDeleteTextures(1, &name);
        fontTexture = -1;
        delete[] picture_;
    }
    void SetUp() override { resetDrawingState(); }

    // Texel (cx, cy) of character `code`'s cell, cy from the cell's top.
    static const unsigned char* texel(unsigned char code, int cx, int cy) {
        // The picture is a 16 x 16 grid of 16-pixel cells, indexed by byte value. 'M' is 77:
        // column 77 % 16 = 13 and row 77 / 16 = 4, so its cell starts at (208, 64).
        const int x = code % 16 * 16 + cx;
        const int y = code / 16 * 16 + cy;
        return picture_ + (static_cast<size_t>(y) * 256 + x) * 3;
    }

    struct Cell {
        unsigned char code;
        int left; // window pixel of the cell's top left corner
        int top;
    };

    // Checks that the window shows the cells texel for pixel, times `scale`. Squares overlap by
    // half a cell (the pen moves 8 pixels, a square is 16 wide), and overlapping light adds up.
    // Parts outside the window are skipped.
    static void expectCells(const Frame& frame, const std::vector<Cell>& cells, double scale = 1) {
        // Sums are kept as unclamped doubles, since overlapping cells may add up to more than 255
        // before the comparison clips them.
        std::vector<double> expected(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3, 0);
        // Marks the pixels under at least one cell; pixels outside all cells are not compared.
        std::vector<bool> covered(static_cast<size_t>(kWindowWidth) * kWindowHeight, false);
        for (const Cell& cell : cells) {
            int inked = 0;
            for (int cy = 0; cy < 16; ++cy) {
                for (int cx = 0; cx < 16; ++cx) {
                    const int x = cell.left + cx;
                    const int y = cell.top + cy;
                    // Counted before the window test below, so a glyph that is partly cut off
                    // still counts all its ink.
                    inked += texel(cell.code, cx, cy)[0] > 128;
                    if (x < 0 || y < 0 || x >= kWindowWidth || y >= kWindowHeight) {
                        continue;
                    }
                    const size_t at = static_cast<size_t>(y) * kWindowWidth + x;
                    covered[at] = true;
                    for (int c = 0; c < 3; ++c) {
                        expected[at * 3 + c] += texel(cell.code, cx, cy)[c] * scale;
                    }
                }
            }
            EXPECT_GT(inked, 0) << "a glyph with ink, so the comparison means something";
        }
        int compared = 0;
        for (size_t at = 0; at < covered.size(); ++at) {
            if (!covered[at]) {
                continue;
            }
            ++compared;
            const int x = static_cast<int>(at % kWindowWidth);
            const int y = static_cast<int>(at / kWindowWidth);
            for (int c = 0; c < 3; ++c) {
                // The frame buffer saturates at 255, hence the min. The tolerance of 2 leaves room
                // for rounding in each blended layer. A mismatch ends this helper at the first bad
                // pixel but not the calling test.
                ASSERT_NEAR(frame.at(x, y)[c], std::min(255.0, expected[at * 3 + c]), 2)
                    << "pixel " << x << "," << y << " channel " << c;
            }
        }
        EXPECT_GT(compared, 0);
    }

    static unsigned char* picture_;
    const Color4 white_{1, 1, 1, 1};
};

unsigned char* FontTest::picture_ = nullptr;

TEST_F(FontTest, GlyphLandsTexelForPixelFourPixelsLeftOfX) {
    drawText(0.25, 0.5, white_, "M");
    const Frame frame = grabFrame();
    // px = 800 x 0.25 - 4 = 196; py = 300 from the bottom: the cell spans 292..307 from the top.
    expectCells(frame, {{'M', 196, 292}});
    // The high threshold ignores the glyph's faint edges. The right bound of 207 is 200 + 8 - 1:
    // the bright part stays within one pen step.
    const Box box = litBox(frame, 128);
    EXPECT_GE(box.left, 200) << "the glyph's visible part starts at x";
    EXPECT_LE(box.left, 201);
    EXPECT_LE(box.right, 207);
}

TEST_F(FontTest, TextAtTheTopLeftCornerHasItsTopHalfCutOff) {
    // The square spans window pixels (-4, 592) to (12, 608): only its lower half is inside.
    drawText(0, 0, white_, "g");
    const Frame frame = grabFrame();
    // Cell rows 8 to 15 land on window rows 0 to 7, which is why nothing may be lit below row 7.
    expectCells(frame, {{'g', -4, -8}});
    EXPECT_LE(litBox(frame).bottom, 7);
}

TEST_F(FontTest, PenMovesEightPixelsPerByteAndControlCodesAdvanceToo) {
    drawText(0.25, 0.5, white_, "AB");
    const Frame ab = grabFrame();
    expectCells(ab, {{'A', 196, 292}, {'B', 204, 292}});
    for (const char* spaced : {"A B", "A\tB", "A\nB", "A\rB"}) {
        // Without clearing, the new text would add its light to that of the previous string.
        resetDrawingState();
        drawText(0.25, 0.5, white_, spaced);
        const Frame frame = grabFrame();
        // The empty cell in between adds nothing.
        expectCells(frame, {{'A', 196, 292}, {'B', 212, 292}});
    }
}

TEST_F(FontTest, BytesAboveAsciiDrawTheirCodePageGlyphs) {
    // x is 800 x 0.5 - 4 = 396 and the next byte is 8 further on; the top is 600 x 0.25 - 8 = 142.
    // Both bytes are above 127, so they would pick wrong cells if handled as signed.
    drawText(0.5, 0.25, white_, "\xC9\x80"); // E acute, euro sign
    const Frame frame = grabFrame();
    expectCells(frame, {{0xC9, 396, 142}, {0x80, 404, 142}});
}

struct Tint {
    const char* name;
    Color4 colour;
    double r, g, b; // expected factor on each channel of the texel
};

// Each factor is the colour channel times alpha, because the source is blended with GL_SRC_ALPHA
// onto black: white at alpha 0.5 gives 0.5 on every channel. A single glyph is drawn, so no
// neighbour's square overlaps it.
class FontColourTest : public FontTest, public ::testing::WithParamInterface<Tint> {};

TEST_P(FontColourTest, GlyphLightIsTexelTimesColourTimesAlpha) {
    const Tint t = GetParam();
    drawText(0.25, 0.5, t.colour, "W");
    const Frame frame = grabFrame();
    for (int cy = 0; cy < 16; ++cy) {
        for (int cx = 0; cx < 16; ++cx) {
            const unsigned char* expected = texel('W', cx, cy);
            const unsigned char* p = frame.at(196 + cx, 292 + cy);
            ASSERT_NEAR(p[0], expected[0] * t.r, 1.5);
            ASSERT_NEAR(p[1], expected[1] * t.g, 1.5);
            ASSERT_NEAR(p[2], expected[2] * t.b, 1.5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, FontColourTest,
                         ::testing::Values(Tint{"Orange", Color4(1, 0.5, 0, 1), 1, 0.5, 0},
                                           Tint{"HalfAlpha", Color4(1, 1, 1, 0.5), 0.5, 0.5, 0.5},
                                           Tint{"ZeroAlpha", Color4(1, 1, 1, 0), 0, 0, 0}),
                         [](const ::testing::TestParamInfo<Tint>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FontTest, EmptyTextDrawsNothingButBindsTheFont) {
    // Unbound first, so that finding the font bound afterwards proves drawText did it even for an
    // empty string.
    glBindTexture(GL_TEXTURE_2D, 0);
    drawText(0.5, 0.5, white_, "");
    EXPECT_TRUE(litBox(grabFrame()).empty());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, fontTexture);
}

TEST_F(FontTest, NothingIsDrawnWithoutAFontTexture) {
    const int saved = fontTexture;
    // The value TearDownTestSuite also leaves behind for "no texture". The real name must be put
    // back, as the later tests and the teardown use it.
    fontTexture = -1;
    drawText(0.5, 0.5, white_, "HELLO");
    drawCentred(0.5, white_, "HELLO");
    fontTexture = saved;
    EXPECT_TRUE(litBox(grabFrame()).empty());
}

TEST_F(FontTest, LeavesTheProjectionSelectedAndUnchanged) {
    expectOverlayDrawLeavesProjectionSelectedAndUnchanged(
        [&] { drawText(0.1, 0.1, white_, "xyz"); });
}

TEST_F(FontTest, CentredTextOfTenCharactersStartsAtPointFourFive) {
    drawCentred(0.5, white_, "MMMMMMMMMM");
    const Frame frame = grabFrame();
    // x = 0.5 - 40 / 800 = 0.45: the first square at 360 - 4, the last 72 pixels on.
    std::vector<Cell> cells;
    // The last square starts at 356 + 72 = 428 and reaches pixel 443, but the bright ink must end
    // before 440, which is 360 plus ten steps of 8.
    for (int i = 0; i < 10; ++i) {
        cells.push_back({'M', 356 + 8 * i, 292});
    }
    expectCells(frame, cells);
    const Box box = litBox(frame, 128);
    EXPECT_GE(box.left, 360);
    EXPECT_LE(box.left, 361);
    EXPECT_LT(box.right, 440);
}

constexpr const char* kHardwareNote =
    "NOTE: Inadequate video performance. Please update your videocard drivers.";

struct WrapCase {
    int screenWidth;
    bool wraps;
};

class WrappedTextTest : public FontTest, public ::testing::WithParamInterface<WrapCase> {};

// At 8 pixels a byte the note is 73 x 8 = 584 wide. The cases at 584 and 585 pin the boundary: a
// text exactly as wide as the screen already wraps, one pixel more room and it does not.
TEST_P(WrappedTextTest, SplitsAtTheFirstSpaceFromTheMiddleOnlyWhenTooWide) {
    ASSERT_EQ(std::strlen(kHardwareNote), 73u);
    const WrapCase c = GetParam();
    screenInfo.screenWidth = c.screenWidth;
    screenInfo.screenHeight = 384;
    drawCentredWrapped(0.4, white_, kHardwareNote);
    const Frame wrapped = grabFrame();

    resetDrawingState();
    // resetDrawingState has set the screen size back to 800 x 600, so the case's size must be set
    // again for the reference drawing.
    screenInfo.screenWidth = c.screenWidth;
    screenInfo.screenHeight = 384;
    if (c.wraps) {
        // The middle of 73 bytes is index 36, the P of "Please"; the first space from there is at
        // 42. The first line keeps the 42 bytes before it and the second line starts with the
        // space itself, which shifts its centring.
        drawCentred(0.4, white_, "NOTE: Inadequate video performance. Please");
        // The second line sits one 16-pixel row plus 5% lower, as a fraction of the screen height:
        // 16 / 384 x 1.05 = 0.04375.
        drawCentred(0.4 + 16.0 / 384 * 1.05, white_, " update your videocard drivers.");
    } else {
        drawCentred(0.4, white_, kHardwareNote);
    }
    EXPECT_TRUE(wrapped == grabFrame());
}

INSTANTIATE_TEST_SUITE_P(Screens, WrappedTextTest,
                         ::testing::Values(WrapCase{512, true}, WrapCase{584, true},
                                           WrapCase{585, false}, WrapCase{1280, false}),
                         [](const ::testing::TestParamInfo<WrapCase>& info) {
                             return "ScreenWidth" + std::to_string(info.param.screenWidth);
                         });

TEST_F(FontTest, WrappedTextWithoutASpaceKeepsEverythingOnTheFirstLine) {
    screenInfo.screenWidth = 64;
    const std::string word(12, 'W'); // 96 pixels, wider than the screen, no space to split at
    drawCentredWrapped(0.5, white_, word.c_str());
    const Frame wrapped = grabFrame();
    resetDrawingState();
    // The reset has made the screen 800 wide again, so equal frames also require that
    // drawCentred's result does not depend on the 64 set above.
    drawCentred(0.5, white_, word.c_str());
    EXPECT_TRUE(wrapped == grabFrame());
}

// A text is drawn in one draw call; the picture is byte for byte the one its characters' display
// lists draw, called one after the other, at the text scales of ordinary and dense displays.
TEST_F(FontTest, TextDrawsExactlyWhatItsCharactersListsDraw) {
    std::string text = "Commencing video feed at (  -12345.67, 0.5)... OK";
    // Starts at 1 because drawText takes a C string, which a zero byte would end.
    for (int code = 1; code < 256; ++code) {
        text += static_cast<char>(code);
    }
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // resetDrawingState leaves textScale alone, so it survives the resets in this loop and has
        // to go back to 1 after it.
        screenInfo.textScale = scale;
        resetDrawingState();
        drawText(0.01, 0.5, white_, text.c_str());
        const Frame drawn = grabFrame();

        resetDrawingState();
        glColor4d(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(fontTexture));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, scale > 1 ? GL_NEAREST : GL_LINEAR);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, kWindowWidth, 0, kWindowHeight, -1, 1);
        // x: 4 font pixels left of 0.01 of the width; y: the middle, less half a square.
        glTranslated(std::lround(kWindowWidth * 0.01 - 4 * scale), kWindowHeight / 2 - 8 * scale,
                     0);
        glScaled(scale, scale, 1);
        // glCallLists adds each byte to this base. Reading the text as GL_UNSIGNED_BYTE keeps
        // codes 128 to 255 positive; each list also moves the pen for the next one, and the pop
        // below discards those moves.
        glListBase(fontListBase);
        glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
        const Frame listed = grabFrame();
        // Guards the comparison against passing on two black frames.
        EXPECT_FALSE(litBox(listed).empty());
        EXPECT_TRUE(drawn == listed);
    }
    screenInfo.textScale = 1;
}

TEST(FontLists, DeletingAndRebuildingGivesTwoHundredFiftySixLists) {
    fontAdvance = 8;
    buildFontLists();
    // Copied so that the old list names can still be checked after deleteFontLists, whatever it
    // does to the global.
    const unsigned base = fontListBase;
    EXPECT_EQ(fontListCount, 256);
    EXPECT_TRUE(glIsList(base));
    EXPECT_TRUE(glIsList(base + 255));
    deleteFontLists();
    EXPECT_FALSE(glIsList(base));
    EXPECT_FALSE(glIsList(base + 255));
    deleteFontLists(); // a second teardown does nothing
}

} // namespace
