/*
 * Loads built-in JPEG and TGA resources into OpenGL textures and reads them back to check pixels,
 * sizes, filters and mipmap levels. The loaders take no texture argument: they fill whichever
 * texture is bound, so the fixture binds a fresh one before each test and the query helpers look
 * at that same binding. Picture sizes come back through the globals lastImageWidth and
 * lastImageHeight. A level that was never filled reads as width 0, which is how the tests
 * recognise a refused load.
 */
#include "platform/platform.h"
#include "saver/host/screen_info.h"
#include "saver/imagery/jpeg_decoder.h"
#include "saver/imagery/resource_textures.h"
#include "saver/imagery/tga_reader.h"
#include "tests/imagery/gl_environment.h"
#include "tests/imagery/tga_samples.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test uploads into a texture of its own, bound while the test runs.
class ResourceTextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One test lowers this global limit; saving it here and restoring it in TearDown keeps the
        // change from reaching later tests.
        savedMaxTextureSize_ = screenInfo.maxTextureSize;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Zeroed because the globals outlive a test; a size left by an earlier load could
        // otherwise pass for this one's.
        lastImageWidth = lastImageHeight = 0;
    }
    void TearDown() override {
        glDeleteTextures(1, &texture_);
        screenInfo.maxTextureSize = savedMaxTextureSize_;
        // OpenGL keeps an error flag until it is read, so an error raised anywhere in the test and
        // not yet collected fails it here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static GLint parameter(GLenum name) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
    static GLint internalFormat() {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
        return value;
    }
    static ResourceBytes resource(const char* type, int id) {
        ResourceBytes bytes;
        // EXPECT, not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(platformFindResource(type, id, bytes)) << type << " " << id;
        return bytes;
    }

    GLuint texture_ = 0;
    int savedMaxTextureSize_ = 0;
};

TEST_F(ResourceTextureTest, FontPictureRoundTripsBottomRowFirstWithAFullMipmapChain) {
    ASSERT_TRUE(loadJpegTexture(142));
    EXPECT_EQ(lastImageWidth, 256);
    EXPECT_EQ(lastImageHeight, 256);
    const ResourceBytes bytes = resource("JPG", 142);
    int width = 0;
    int height = 0;
    const PixelBuffer decoded = decodeJpeg(bytes.data, bytes.size, width, height);
    ASSERT_TRUE(decoded);
    const std::vector<unsigned char> level0 = readBoundTexture(0, 3);
    ASSERT_EQ(level0.size(), 256u * 256 * 3);
    for (int row = 0; row < 256; ++row) { // texture row 0 is the picture's bottom row
        const unsigned char* expected = decoded.get() + static_cast<size_t>(255 - row) * 256 * 3;
        ASSERT_TRUE(std::equal(expected, expected + 256 * 3, level0.begin() + row * 256 * 3))
            << "texture row " << row;
    }
    // Halving 256 eight times gives 1, so level 8 is the last of a full chain.
    EXPECT_EQ(boundTextureWidth(8), 1); // 256, 128, ..., 1
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

TEST_F(ResourceTextureTest, PreviewPictureIsScaledByGluButReportsItsOwnSize) {
    ASSERT_TRUE(loadJpegTexture(222));
    EXPECT_EQ(lastImageWidth, 300);
    EXPECT_EQ(lastImageHeight, 225);
    const int width = boundTextureWidth(0);
    EXPECT_GT(width, 0);
    // A power of two has a single bit set: 256 & 255 is 0, while 300 & 299 is 296. Zero would pass
    // as well, hence the check above.
    EXPECT_EQ(width & (width - 1), 0) << "GLU makes the sides powers of two";
}

struct TgaResource {
    int id;
    int channels;
    GLint format;
};

class FlareTextures : public ResourceTextureTest,
                      public ::testing::WithParamInterface<TgaResource> {};

TEST_P(FlareTextures, UploadAsStoredWithNearestFilteringAndRepeat) {
    const TgaResource c = GetParam();
    ASSERT_TRUE(loadTgaTexture(c.id));
    EXPECT_EQ(lastImageWidth, 64);
    EXPECT_EQ(lastImageHeight, 64);
    EXPECT_EQ(internalFormat(), c.format);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    const ResourceBytes bytes = resource("tga", c.id);
    TgaImage image;
    ASSERT_TRUE(readTga(bytes.data, bytes.size, image));
    const std::vector<unsigned char> level0 = readBoundTexture(0, c.channels);
    // Compared in the reader's own order, so the upload must neither flip rows nor swap channels
    // after readTga.
    EXPECT_TRUE(std::equal(level0.begin(), level0.end(), image.pixels.get()));
    // Nearest filtering without mipmaps needs just level 0; width 0 means that level 1 was never
    // defined.
    EXPECT_EQ(boundTextureWidth(1), 0) << "one level only";
}

INSTANTIATE_TEST_SUITE_P(Resources, FlareTextures,
                         ::testing::Values(TgaResource{188, 3, GL_RGB}, TgaResource{189, 3, GL_RGB},
                                           TgaResource{190, 3, GL_RGB},
                                           TgaResource{192, 4, GL_RGBA},
                                           TgaResource{193, 3, GL_RGB}),
                         [](const ::testing::TestParamInfo<TgaResource>& info) {
                             return "Tga" + std::to_string(info.param.id);
                         });

TEST_F(ResourceTextureTest, RimDiscAlphaEqualsItsGrey) {
    ASSERT_TRUE(loadTgaTexture(192));
    const std::vector<unsigned char> rgba = readBoundTexture(0, 4);
    // Steps over four bytes per pixel and compares the alpha byte with the red one.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_EQ(rgba[i + 3], rgba[i]) << "pixel " << i / 4;
    }
}

TEST_F(ResourceTextureTest, OddWidthRgbRowsArriveUnshifted) {
    // 5 x 3 pixels: rows of 15 bytes, not a multiple of OpenGL's default row alignment.
    std::vector<uint8_t> stored;
    for (int i = 0; i < 15; ++i) {
        // TGA stores blue first, so pixel i has blue i, green 100 and red 200 + i. The largest
        // value, 214, still fits a byte.
        stored.insert(stored.end(), {static_cast<uint8_t>(i), 100, static_cast<uint8_t>(200 + i)});
    }
    // 18 is the length of the TGA header in front of the pixels. The temporary file lives until
    // the end of this full expression, so its pointer stays valid during the upload.
    ASSERT_TRUE(uploadTgaTexture(tgaFile(5, 3, 24, stored).data(), 18 + stored.size()));
    const std::vector<unsigned char> level0 = readBoundTexture(0, 3);
    // 15 pixels of 3 bytes. With OpenGL's default alignment of 4 each row would be taken as 16
    // bytes, and the second row would start one byte late.
    ASSERT_EQ(level0.size(), 45u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(level0[i * 3], 200 + i) << "pixel " << i;
        EXPECT_EQ(level0[i * 3 + 2], i) << "pixel " << i;
    }
}

TEST_F(ResourceTextureTest, TgaLargerThanTheDriverLimitGoesThroughGlu) {
    // Below the picture's 64 pixels, which forces the GLU route. Level 1 then exists, unlike after
    // a direct upload.
    screenInfo.maxTextureSize = 32;
    ASSERT_TRUE(loadTgaTexture(188));
    EXPECT_GT(boundTextureWidth(1), 0) << "GLU builds the mipmap levels";
}

TEST_F(ResourceTextureTest, LyingTgaHeaderLeavesTheTextureEmpty) {
    // Markers that no load here would produce: a refused file must not touch the reported size.
    lastImageWidth = 11;
    lastImageHeight = 12;
    // The header promises 64 x 64 x 4 = 16384 bytes of pixels, but 100 follow.
    const std::vector<uint8_t> file = tgaFile(64, 64, 32, std::vector<uint8_t>(100, 0x80));
    EXPECT_FALSE(uploadTgaTexture(file.data(), file.size()));
    EXPECT_EQ(boundTextureWidth(0), 0);
    EXPECT_EQ(lastImageWidth, 11);
    EXPECT_EQ(lastImageHeight, 12);
}

TEST_F(ResourceTextureTest, TruncatedJpegLeavesTheTextureEmpty) {
    const ResourceBytes bytes = resource("JPG", 142);
    EXPECT_FALSE(uploadJpegTexture(bytes.data, bytes.size / 2));
    EXPECT_EQ(boundTextureWidth(0), 0);
    // Still the zero from SetUp, so the failed decode reported no size.
    EXPECT_EQ(lastImageWidth, 0);
}

TEST_F(ResourceTextureTest, MissingResourcesLeaveTheTextureEmpty) {
    // 188 exists as a TGA and 142 as a JPEG, so the type has to match as well as the id; 191 is
    // not there as a TGA.
    EXPECT_FALSE(loadJpegTexture(188));
    EXPECT_FALSE(loadTgaTexture(142));
    EXPECT_FALSE(loadTgaTexture(191));
    EXPECT_EQ(boundTextureWidth(0), 0);
}

} // namespace
