// The picture decoders when their pixel buffers cannot be allocated: the allocations fail for real
// under a ceiling on the address space, and the loaders give up without a crash, a leak (the
// address sanitizer's leak check) or anything uploaded.
#include "platform/headless/egl_context.h"
#include "saver/imagery/jpeg_decoder.h"
#include "saver/imagery/pixel_rows.h"
#include "saver/imagery/resource_textures.h"
#include "saver/imagery/tga_reader.h"
#include "tests/imagery/address_space_limit.h"
#include "tests/imagery/jpeg_samples.h"
#include "tests/imagery/tga_samples.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

class DecoderAllocation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(context().create(16, 16)); }
    static void TearDownTestSuite() { context().destroy(); }
    static HeadlessGlContext& context() {
        static HeadlessGlContext shared;
        return shared;
    }
    void SetUp() override {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        lastImageWidth = lastImageHeight = 0;
    }
    void TearDown() override { glDeleteTextures(1, &texture_); }
    // The bound texture's first level: 0 wide while it holds no image.
    static GLint uploadedWidth() {
        GLint width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        return width;
    }

    GLuint texture_ = 0;
};

// 4096 x 2048 grey: 24 MB of RGB once decoded, and as much again padded for OpenGL.
constexpr int kJpegWidth = 4096;
constexpr int kJpegHeight = 2048;
constexpr size_t kDecodedBytes = size_t{kJpegWidth} * kJpegHeight * 3;

std::vector<uint8_t> largeGreyJpeg() {
    return encodeSampleJpeg(
        kJpegWidth, kJpegHeight, 1, [](int x, int, int) { return x & 0xff; }, 50);
}

TEST_F(DecoderAllocation, AJpegWhoseDecodedOrPaddedPixelsCannotBeHadUploadsNothing) {
    const std::vector<uint8_t> jpeg = largeGreyJpeg();
    {
        // Room for the decoder's own tables, not for the picture.
        AddressSpaceLimit limit(kDecodedBytes / 4);
        ASSERT_TRUE(limit.active());
        int width = 0;
        int height = 0;
        EXPECT_EQ(decodeJpeg(jpeg.data(), jpeg.size(), width, height), nullptr);
        EXPECT_EQ(width, kJpegWidth); // the header had been read
        EXPECT_EQ(height, kJpegHeight);
        EXPECT_FALSE(uploadJpegTexture(jpeg.data(), jpeg.size()));
    }
    {
        // Room for the decoded picture, not for its padded copy.
        AddressSpaceLimit limit(kDecodedBytes + kDecodedBytes / 4);
        ASSERT_TRUE(limit.active());
        int width = 0;
        int height = 0;
        PixelBuffer decoded = decodeJpeg(jpeg.data(), jpeg.size(), width, height);
        ASSERT_NE(decoded, nullptr);
        int stride = -1;
        EXPECT_EQ(padRows(decoded.get(), width, height, stride), nullptr);
        EXPECT_EQ(stride, -1);
        decoded.reset();
        EXPECT_FALSE(uploadJpegTexture(jpeg.data(), jpeg.size()));
    }
    EXPECT_EQ(uploadedWidth(), 0);
    EXPECT_EQ(lastImageWidth, 0);
    // With the memory back the same picture decodes: nothing was left half done.
    int width = 0;
    int height = 0;
    EXPECT_NE(decodeJpeg(jpeg.data(), jpeg.size(), width, height), nullptr);
}

TEST_F(DecoderAllocation, ATgaWhosePixelBufferCannotBeHadUploadsNothing) {
    constexpr int kSide = 2048; // 16 MB of RGBA
    const std::vector<uint8_t> tga =
        tgaFile(kSide, kSide, 32, std::vector<uint8_t>(size_t{kSide} * kSide * 4, 7));
    {
        AddressSpaceLimit limit(4 * kMegabyte);
        ASSERT_TRUE(limit.active());
        TgaImage image;
        EXPECT_FALSE(readTga(tga.data(), tga.size(), image));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_FALSE(uploadTgaTexture(tga.data(), tga.size()));
    }
    EXPECT_EQ(uploadedWidth(), 0);
    TgaImage image;
    EXPECT_TRUE(readTga(tga.data(), tga.size(), image));
}

} // namespace
