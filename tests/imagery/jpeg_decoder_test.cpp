#include "saver/imagery/jpeg_decoder.h"

#include "platform/platform.h"
#include "tests/imagery/jpeg_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Decodes from a heap block of exactly the image's length, so that the address sanitizer sees any
// read past the end of the resource.
PixelBuffer decodeExact(const std::vector<uint8_t>& bytes, int& width, int& height) {
    std::unique_ptr<unsigned char[]> exact(
        new unsigned char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    if (!bytes.empty()) {
        std::memcpy(exact.get(), bytes.data(), bytes.size());
    }
    return decodeJpeg(exact.get(), bytes.size(), width, height);
}

TEST(DecodeJpeg, GreyPictureComesOutAsEqualRgbTriples) {
    const auto bytes = encodeSampleJpeg(
        40, 24, 1, [](int x, int y, int) { return static_cast<uint8_t>(x * 5 + y); });
    int width = 0;
    int height = 0;
    const PixelBuffer pixels = decodeExact(bytes, width, height);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(width, 40);
    ASSERT_EQ(height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels.get() + (static_cast<size_t>(y) * width + x) * 3;
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[1], p[2]);
            EXPECT_NEAR(p[0], x * 5 + y, 6) << x << "," << y;
        }
    }
}

TEST(DecodeJpeg, ColourPictureKeepsItsRowsTopFirst) {
    // Red at the top half, blue at the bottom half.
    const auto bytes = encodeSampleJpeg(32, 32, 3, [](int, int y, int c) -> uint8_t {
        return (y < 16) == (c == 0) || (y >= 16 && c == 2) ? 255 : 0;
    });
    int width = 0;
    int height = 0;
    const PixelBuffer pixels = decodeExact(bytes, width, height);
    ASSERT_TRUE(pixels);
    const unsigned char* top = pixels.get() + (2 * 32 + 16) * 3;
    const unsigned char* bottom = pixels.get() + (29 * 32 + 16) * 3;
    EXPECT_GT(top[0], 240);
    EXPECT_LT(top[2], 15);
    EXPECT_LT(bottom[0], 15);
    EXPECT_GT(bottom[2], 240);
}

TEST(DecodeJpeg, ReadsTheLastShortChunkOfALongPicture) {
    const auto bytes = encodeBusyJpeg(200, 150);
    ASSERT_GT(bytes.size(), 2u * 4096);
    ASSERT_NE(bytes.size() % 4096, 0u);
    int width = 0;
    int height = 0;
    const PixelBuffer pixels = decodeExact(bytes, width, height);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 150);
    // The last rows come from the last chunk: they must hold the picture, not zeroes.
    const unsigned char* last = pixels.get() + static_cast<size_t>(149) * 200 * 3;
    int lit = 0;
    for (int i = 0; i < 200 * 3; ++i) {
        lit += last[i] > 20;
    }
    EXPECT_GT(lit, 300);
}

TEST(DecodeJpeg, FontResourceIs256By256) {
    ResourceBytes font;
    ASSERT_TRUE(platformFindResource("JPG", 142, font));
    int width = 0;
    int height = 0;
    const PixelBuffer pixels =
        decodeExact(std::vector<uint8_t>(font.data, font.data + font.size), width, height);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
}

constexpr long kWhole = 1L << 30;

struct BadCase {
    const char* name;
    long keep;         // bytes of a good picture kept; negative: that many fewer than all of it
    bool garble;       // overwrite the second half with noise and end on a broken marker
    bool headerIsRead; // the size is known before the failure
    // When not 0: this byte of the frame segment, counted from its 0xff, becomes frameValue
    // (byte 1 is the frame's type, byte 4 its sample precision).
    int frameByte = 0;
    uint8_t frameValue = 0;
};

// Walks the marker segments up to the start of the baseline frame; its offset, or 0 if none.
size_t baselineFrameOffset(const std::vector<uint8_t>& bytes) {
    size_t at = 2; // past the start-of-image marker
    while (at + 4 <= bytes.size() && bytes[at] == 0xff) {
        if (bytes[at + 1] == 0xc0) {
            return at;
        }
        at += 2 + (size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
    }
    return 0;
}

class DecodeBadJpeg : public ::testing::TestWithParam<BadCase> {};

TEST_P(DecodeBadJpeg, GivesNoneWithoutStallingOrOverreading) {
    const BadCase c = GetParam();
    std::vector<uint8_t> bytes = encodeBusyJpeg(120, 90);
    ASSERT_GT(bytes.size(), 4096u + 1000);
    if (c.frameByte != 0) {
        // A well-formed picture that this decoder does not handle (lossless, 12-bit samples).
        const size_t frame = baselineFrameOffset(bytes);
        ASSERT_NE(frame, 0u);
        bytes[frame + c.frameByte] = c.frameValue;
    }
    const long whole = static_cast<long>(bytes.size());
    bytes.resize(static_cast<size_t>(c.keep < 0 ? whole + c.keep : std::min(c.keep, whole)));
    if (c.garble) {
        uint32_t state = 7;
        for (size_t i = bytes.size() / 2; i < bytes.size(); ++i) {
            state = state * 1103515245u + 12345u;
            bytes[i] = static_cast<uint8_t>((state >> 16) % 0xff); // never 0xff: no markers
        }
        bytes.insert(bytes.end(), {0xff, 0xc4, 0x00, 0x01}); // a marker with an impossible length
    }
    int width = -1;
    int height = -1;
    EXPECT_FALSE(decodeExact(bytes, width, height));
    if (c.headerIsRead) {
        EXPECT_EQ(width, 120);
        EXPECT_EQ(height, 90);
    } else {
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DecodeBadJpeg,
    ::testing::Values(BadCase{"Empty", 0, false, false},
                      BadCase{"StartMarkerOnly", 2, false, false},
                      BadCase{"CutInTheTables", 100, false, false},
                      BadCase{"CutInTheSecondChunk", 4096 + 1000, false, true},
                      BadCase{"NoEndMarker", -2, false, true},
                      BadCase{"GarbledScan", kWhole, true, true},
                      BadCase{"LosslessFrame", kWhole, false, false, 1, 0xc3},
                      BadCase{"TwelveBitSamples", kWhole, false, false, 4, 12}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(DecodeJpeg, NotAJpegAtAllGivesNone) {
    const std::vector<uint8_t> text(5000, 'x');
    int width = -1;
    int height = -1;
    EXPECT_FALSE(decodeExact(text, width, height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(DecodeJpeg, HeaderPromisingAHugePictureIsRefused) {
    std::vector<uint8_t> bytes = encodeBusyJpeg(16, 16);
    // Baseline start-of-frame: FF C0, length, precision, then height and width (big-endian).
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0) {
            bytes[i + 5] = bytes[i + 6] = bytes[i + 7] = bytes[i + 8] = 0xff; // 65535 x 65535
            break;
        }
    }
    int width = 0;
    int height = 0;
    EXPECT_FALSE(decodeExact(bytes, width, height));
}

} // namespace
