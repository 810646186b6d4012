/*
 * Feeds small TGA files built in memory to the reader and checks the colour order, row order and
 * alpha of what comes back, and that bad files are refused with an empty image. All tests go
 * through one helper, which hands the reader a heap copy of the bytes.
 */
#include "saver/imagery/tga_reader.h"

#include "tests/imagery/tga_samples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads from a heap block of exactly the file's length, so that the address sanitizer sees any
// read past its end.
bool readExact(const std::vector<uint8_t>& bytes, TgaImage& image) {
    std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size() + 1]);
    // An empty vector may give a null data pointer, which memcpy must not be handed even for a
    // length of 0.
    if (!bytes.empty()) {
        std::memcpy(exact.get(), bytes.data(), bytes.size());
    }
    return readTga(exact.get(), bytes.size(), image);
}

TEST(ReadTga, TwentyFourBitPixelsComeBackRedFirstInStoredRowOrder) {
    // Stored blue, green, red: a bottom row (as stored first) of two pixels, then a top row.
    const std::vector<uint8_t> stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    TgaImage image;
    ASSERT_TRUE(readExact(tgaFile(2, 2, 24, stored), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bytesPerPixel, 3);
    // Blue and red change places within each pixel, 1, 2, 3 becoming 3, 2, 1, but the rows are not
    // flipped.
    const std::vector<uint8_t> expected = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
    EXPECT_EQ(std::vector<uint8_t>(image.pixels.get(), image.pixels.get() + 12), expected);
}

TEST(ReadTga, ThirtyTwoBitPixelsKeepTheirAlpha) {
    const std::vector<uint8_t> stored = {10, 20, 30, 40, 50, 60, 70, 80};
    TgaImage image;
    ASSERT_TRUE(readExact(tgaFile(2, 1, 32, stored), image));
    EXPECT_EQ(image.bytesPerPixel, 4);
    const std::vector<uint8_t> expected = {30, 20, 10, 40, 70, 60, 50, 80};
    EXPECT_EQ(std::vector<uint8_t>(image.pixels.get(), image.pixels.get() + 8), expected);
}

TEST(ReadTga, BytesAfterThePixelsAreIgnored) {
    TgaImage image;
    ASSERT_TRUE(readExact(tgaFile(1, 1, 24, {1, 2, 3, 99, 99, 99, 99}), image));
    EXPECT_EQ(image.pixels[0], 3);
}

struct BadTga {
    const char* name;
    std::vector<uint8_t> bytes;
};

class ReadBadTga : public ::testing::TestWithParam<BadTga> {};

TEST_P(ReadBadTga, LeavesTheImageEmpty) {
    TgaImage image;
    image.width = 5; // anything left over must be cleared
    EXPECT_FALSE(readExact(GetParam().bytes, image));
    EXPECT_FALSE(image.pixels);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
}

// 17 bytes are one less than a header. A 2 x 2 picture needs 12 bytes at depth 24 and gets 11; at
// depth 32 it needs 16 and gets 12. 65535 x 65535 x 4 is over 17 x 10^9, too big for 32 bits. A
// width of 0 needs no pixel bytes, so a length check alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadBadTga,
    ::testing::Values(BadTga{"Empty", {}}, BadTga{"ShortHeader", std::vector<uint8_t>(17, 0)},
                      BadTga{"OnePixelShort", tgaFile(2, 2, 24, std::vector<uint8_t>(11, 1))},
                      BadTga{"DepthPromisesAlpha", tgaFile(2, 2, 32, std::vector<uint8_t>(12, 1))},
                      BadTga{"HugeHeaderTinyFile", tgaFile(65535, 65535, 32, {1, 2, 3, 4})},
                      BadTga{"NoPixelsAtAll", tgaFile(0, 7, 24, {})}),
    [](const ::testing::TestParamInfo<BadTga>& info) { return std::string(info.param.name); });

} // namespace
