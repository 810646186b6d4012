/*
 * Checks two helpers for packed pixel rows on small byte patterns: one copies rows into a buffer
 * whose stride is a multiple of four, the other reverses the row order in place. Tables of cases
 * give the expected stride or row order, and both helpers must refuse a null pointer.
 */
#include "saver/imagery/pixel_rows.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

struct PadCase {
    int width;
    int height;
    int stride;
};

class PadRowsTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadRowsTest, RowsStartOnFourByteBoundariesWithZeroesBetween) {
    const PadCase c = GetParam();
    const size_t rowBytes = static_cast<size_t>(c.width) * 3;
    std::vector<unsigned char> pixels(rowBytes * c.height);
    // The values wrap after 255, so the 1800-byte case does hold zeroes, but its rows need no
    // padding. The padded cases hold at most 45 bytes and stay clear of zero.
    std::iota(pixels.begin(), pixels.end(), 1); // no zero samples, so padding stands out
    // An impossible stride, so the check below shows that padRows wrote it.
    int stride = -1;
    const PixelBuffer padded = padRows(pixels.data(), c.width, c.height, stride);
    ASSERT_TRUE(padded);
    EXPECT_EQ(stride, c.stride);
    for (int y = 0; y < c.height; ++y) {
        const unsigned char* row = padded.get() + static_cast<size_t>(y) * stride;
        for (size_t i = 0; i < rowBytes; ++i) {
            ASSERT_EQ(row[i], pixels[y * rowBytes + i]) << "row " << y << " byte " << i;
        }
        for (size_t i = rowBytes; i < static_cast<size_t>(stride); ++i) {
            EXPECT_EQ(row[i], 0) << "row " << y << " pad byte " << i;
        }
    }
}

// The stride is width x 3 rounded up to a multiple of four: width 7 gives 21 bytes and so 24,
// width 4 gives 12 and stays 12.
INSTANTIATE_TEST_SUITE_P(Strides, PadRowsTest,
                         ::testing::Values(PadCase{300, 2, 900}, // already aligned
                                           PadCase{5, 3, 16},    // 15 bytes and one zero
                                           PadCase{1, 2, 4}, PadCase{2, 2, 8}, PadCase{3, 1, 12},
                                           PadCase{4, 2, 12}, PadCase{7, 2, 24}),
                         [](const ::testing::TestParamInfo<PadCase>& info) {
                             return "Width" + std::to_string(info.param.width);
                         });

TEST(PadRows, NoPixelsGiveNone) {
    // An arbitrary marker: a refused call must leave the caller's stride as it was.
    int stride = 77;
    EXPECT_FALSE(padRows(nullptr, 5, 5, stride));
    EXPECT_EQ(stride, 77);
}

struct FlipCase {
    int rows;
    std::vector<int> expectedOrder; // original row index now at each position
};

class FlipRowsTest : public ::testing::TestWithParam<FlipCase> {};

TEST_P(FlipRowsTest, ReversesTheRowOrder) {
    const FlipCase c = GetParam();
    constexpr size_t kRowBytes = 6;
    std::vector<unsigned char> pixels(kRowBytes * c.rows);
    for (int r = 0; r < c.rows; ++r) {
        for (size_t i = 0; i < kRowBytes; ++i) {
            // Each byte tells its row and its place: row 2 holds 32 to 37. Rows cannot share a
            // value, and bytes reordered inside a row would be noticed too.
            pixels[r * kRowBytes + i] = static_cast<unsigned char>(r * 16 + i);
        }
    }
    ASSERT_TRUE(flipRows(pixels.data(), kRowBytes, c.rows));
    for (int r = 0; r < c.rows; ++r) {
        for (size_t i = 0; i < kRowBytes; ++i) {
            EXPECT_EQ(pixels[r * kRowBytes + i], c.expectedOrder[r] * 16 + i) << "row " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, FlipRowsTest,
                         ::testing::Values(FlipCase{1, {0}}, FlipCase{2, {1, 0}},
                                           FlipCase{3, {2, 1, 0}}, // the middle row stays
                                           FlipCase{4, {3, 2, 1, 0}}),
                         [](const ::testing::TestParamInfo<FlipCase>& info) {
                             return "Rows" + std::to_string(info.param.rows);
                         });

TEST(FlipRows, NoPixelsFail) {
    EXPECT_FALSE(flipRows(nullptr, 3, 2));
}

} // namespace
