/*
 * Checks cloud making at three levels: whole pictures against a slow reference maker and against
 * recorded values, the step from heights to alpha alone, and the dark lanes alone. The generator
 * draws from a seeded random sequence and leaves its tint in a global, so makeCloud sets the size,
 * seeds, generates, then copies tint and random state into a Made before another run can overwrite
 * them. Comparing the final random state as well as the bytes shows that two makers used up
 * equally much of the sequence.
 */
#include "saver/camera/random.h"
#include "saver/imagery/cloud_generator.h"
#include "saver/imagery/cloud_handover.h"
#include "tests/cloud/cloud_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Made {
    std::vector<unsigned char> image;
    double coverage = 0;
    Vec3 tint;
    uint32_t stateAfter = 0;
    // Reads the row length from the global cloudImageSize, not from the image, so it is valid only
    // until a picture of another size is made.
    int alpha(int row, int column) const {
        return image[(static_cast<size_t>(row) * cloudImageSize + column) * 4 + 3];
    }
};

// The size must be set and the sequence seeded before generateCloud runs; tint and state are read
// straight after it, before anything else draws.
Made makeCloud(int side, uint32_t seed, double cover, double roughness) {
    cloudImageSize = side;
    Made made;
    made.image.assign(static_cast<size_t>(side) * side * 4, 0);
    seedRand15(seed);
    made.coverage = generateCloud(made.image.data(), side, side, 4, cover, roughness);
    made.tint = cloudTint;
    made.stateAfter = rand15State();
    return made;
}

double tintSum(const Vec3& tint) {
    return tint.x + tint.y + tint.z;
}

// Starts at byte 3, the first alpha, and moves on by whole pixels; any alpha above 0 counts, even
// 1.
long visiblePixels(const std::vector<unsigned char>& image) {
    long count = 0;
    for (size_t i = 3; i < image.size(); i += 4) {
        count += image[i] != 0;
    }
    return count;
}

// Both makers start from the same seed, and each side is a power of two, so dividing a count by
// side * side is exact and the coverages can be compared with no tolerance.
TEST(CloudGenerator, MakesTheSameBytesAndDrawsAsTheStepByStepMaker) {
    struct Case {
        int side;
        uint32_t seed;
        double cover;
        double roughness;
    };
    const Case cases[] = {
        {2, 5, 0.4, 0.5},       {4, 9, 0.3, 0.45},   {64, 1, 0.35, 0.55},     {64, 77, 0.5, 0.65},
        {128, 1234, 0.45, 0.6}, {256, 99, 0.3, 0.5}, {512, 4242, 0.42, 0.47}, {1024, 7, 0.38, 0.62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " px, seed " << c.seed);
        const Made fast = makeCloud(c.side, c.seed, c.cover, c.roughness);
        // Seeds again because the fast run has moved the sequence on; after the reference run
        // rand15State() is the reference's own end state.
        seedRand15(c.seed);
        const ReferenceCloud slow = makeReferenceCloud(c.side, c.cover, c.roughness);
        EXPECT_EQ(fast.coverage, slow.coverage);
        EXPECT_EQ(tintSum(fast.tint), slow.tintSum);
        EXPECT_EQ(fast.stateAfter, rand15State()) << "a different number of draws";
        EXPECT_TRUE(fast.image == slow.image);
        // The coverage is counted before the lanes, which only ever dim.
        EXPECT_EQ(fast.coverage, 100.0 * visiblePixels(slow.beforeLanes) / (c.side * c.side));
        // Lanes are carved only for a tint sum of at most 200, so a brighter cloud must equal the
        // picture taken before that step.
        if (slow.tintSum > 200) {
            EXPECT_TRUE(fast.image == slow.beforeLanes) << "lanes in a bright cloud";
        }
    }
}

struct GoldenPixel {
    int row, column, alpha;
};

// Guards against both makers drifting together, which the comparison with the reference could not
// show. The first tint sums to 94 + 41 + 121 = 256 and gets no lanes, the second to 13 + 93 + 60 =
// 166 and does. Coverage is a pixel count in percent: 755 of 4096 gives 18.4326171875.
TEST(CloudGenerator, FixedRandomStateGivesTheKnownCloud) {
    struct Golden {
        int side;
        uint32_t seed;
        double cover, roughness;
        double coverage;
        Vec3 tint;
        uint32_t stateAfter;
        long alphaSum;
        std::vector<GoldenPixel> pixels;
    };
    const Golden goldens[] = {
        {64,
         2026,
         0.4,
         0.5,
         18.4326171875,
         {94, 41, 121},
         1972188540u,
         56983,
         {{0, 0, 255}, {32, 32, 0}, {63, 63, 0}, {21, 12, 64}}},
        // A dark tint: lanes carved.
        {512,
         31337,
         0.35,
         0.6,
         28.502655029296875,
         {13, 93, 60},
         1965258077u,
         3967468,
         {{0, 0, 0}, {23, 188, 26}, {25, 161, 32}, {29, 107, 68}, {31, 80, 29}}},
    };
    for (const auto& g : goldens) {
        SCOPED_TRACE(testing::Message() << g.side << " px");
        const Made made = makeCloud(g.side, g.seed, g.cover, g.roughness);
        EXPECT_EQ(made.coverage, g.coverage);
        EXPECT_EQ(made.tint.x, g.tint.x);
        EXPECT_EQ(made.tint.y, g.tint.y);
        EXPECT_EQ(made.tint.z, g.tint.z);
        EXPECT_EQ(made.stateAfter, g.stateAfter);
        long alphaSum = 0;
        bool allWhite = true;
        for (size_t i = 0; i < made.image.size(); i += 4) {
            alphaSum += made.image[i + 3];
            allWhite = allWhite && made.image[i] == 255 && made.image[i + 1] == 255 &&
                       made.image[i + 2] == 255;
        }
        EXPECT_EQ(alphaSum, g.alphaSum);
        EXPECT_TRUE(allWhite) << "only alpha carries the cloud";
        for (const auto& p : g.pixels) {
            EXPECT_EQ(made.alpha(p.row, p.column), p.alpha) << p.row << ", " << p.column;
        }
    }
}

TEST(CloudGenerator, AStopRequestCutsAnAttemptShortWithoutTouchingImageOrTint) {
    cloudImageSize = 256;
    std::vector<unsigned char> image(256 * 256 * 4, 17);
    cloudTint.set(1, 2, 3);
    // Raised before the call, so the attempt meets the request from its start; a negative result
    // stands for "no picture", since a real coverage is never below 0.
    cloudStop.store(true);
    EXPECT_LT(generateCloud(image.data(), 256, 256, 4, 0.4, 0.5), 0);
    // Lowered again at once, because the flag is global and later generateCloud calls would be cut
    // short too.
    cloudStop.store(false);
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](unsigned char b) { return b == 17; }));
    EXPECT_EQ(tintSum(cloudTint), 6);
}

// Heights to alpha on a 2 x 2 image from a 3-wide grid whose last column must not count.
TEST(CloudAlpha, TopFractionOfTheRangeSpreadsOverAlphaAndTheRestIsClear) {
    struct Case {
        float h[6]; // two rows of three; the third of each row lies outside the image
        float lo, hi;
        double cover;
        int alpha[4];
        long long visible;
    };
    // Each alpha is (t - 1 + cover) / cover, held to 0..1, times 255 and cut to a whole number,
    // where t is the height's place in lo..hi. Height 70 of 0..100 with cover 0.4 gives 0.1 / 0.4
    // = 0.25, so 63.75 becomes 63. The huge third-column values would show up as 0 or 255 if the
    // stride were mistaken for the width.
    const Case cases[] = {
        // hi and above give 255; the lowest 1 - cover of the range and below lo give 0.
        {{100, 120, 1e9f, 60, -5, 1e9f}, 0, 100, 0.4, {255, 255, 0, 0}, 2},
        {{80, 70, -1e9f, 99.9f, 90, -1e9f}, 0, 100, 0.4, {127, 63, 254, 191}, 4},
        // hi equal to lo: the range counts as 1, and that height is fully clear.
        {{7, 7, 0, 7, 7, 0}, 7, 7, 0.5, {0, 0, 0, 0}, 0},
        {{7, 7.75f, 0, 8, 9, 0}, 7, 7, 0.5, {0, 127, 255, 255}, 3},
    };
    for (const auto& c : cases) {
        unsigned char image[16];
        // Starts from zero so that the 255 expected in the colour byte must have been written by
        // the call.
        std::fill(std::begin(image), std::end(image), 0);
        EXPECT_EQ(heightsToAlpha(c.h, 3, 2, c.lo, c.hi, c.cover, image, 4), c.visible);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(image[p * 4 + 3], c.alpha[p]) << "pixel " << p;
            EXPECT_EQ(image[p * 4], 255);
        }
    }
}

TEST(CloudLanes, OnlyDimAlphaWhereTheWalkLingersAndLeaveColourAlone) {
    const int side = 128;
    std::vector<unsigned char> image(side * side * 4);
    for (size_t i = 0; i < image.size(); ++i) {
        // Alpha climbs 0 to 255 over every two rows of 128, so the lanes meet all strengths,
        // including pixels that are already clear.
        image[i] = static_cast<unsigned char>(i % 4 == 3 ? (i / 4) % 256 : 255);
    }
    const std::vector<unsigned char> before = image;
    seedRand15(3);
    carveDarkLanes(image.data(), side);
    int dimmed = 0;
    for (size_t i = 0; i < image.size(); ++i) {
        if (i % 4 != 3) {
            ASSERT_EQ(image[i], 255);
            continue;
        }
        ASSERT_LE(image[i], before[i]);
        if (before[i] == 0) {
            ASSERT_EQ(image[i], 0);
        }
        dimmed += image[i] < before[i];
    }
    // A lane is a thin trail, not a wash over the picture.
    EXPECT_GT(dimmed, 100);
    EXPECT_LT(dimmed, side * side / 4);
}

} // namespace
