#include "saver/camera/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reference generator written out independently: s = s * 214013 + 2531011, take bits 16..30.
std::vector<int> referenceSequence(uint32_t s, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        s = s * 214013u + 2531011u;
        out.push_back(static_cast<int>((s >> 16) & 0x7FFF));
    }
    return out;
}

TEST(Rand15, FromStateOneTheFirstDrawsAreTheKnownSequence) {
    seedRand15(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected) {
        EXPECT_EQ(rand15(), e);
    }
}

TEST(Rand15, MatchesTheReferenceFromAnyStateAcrossWraparound) {
    for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu, 0x80000000u}) {
        seedRand15(seed);
        for (int v : referenceSequence(seed, 1000)) {
            ASSERT_EQ(rand15(), v) << "seed " << seed;
        }
    }
}

TEST(Rand15, EachThreadHasItsOwnStateStartingAtOne) {
    seedRand15(777);
    rand15();
    int otherFirst = -1;
    std::thread([&] { otherFirst = rand15(); }).join();
    EXPECT_EQ(otherFirst, 41);
    seedRand15(777);
    const int mine = rand15();
    seedRand15(777);
    std::thread([] {
        seedRand15(5);
        rand15();
    }).join();
    EXPECT_EQ(rand15(), mine);
}

// How many draws each helper takes: the state after the call must equal the state after that
// many plain draws.
struct DrawCase {
    const char* name;
    void (*call)();
    int draws;
};

TEST(RandomHelpers, ConsumeExactlyTheirNumberOfDraws) {
    const DrawCase cases[] = {
        {"randomUnit", [] { randomUnit(); }, 1},
        {"randomInt", [] { randomInt(3, 8); }, 1},
        {"randomBetween", [] { randomBetween(-5, 5); }, 1},
        {"randomTriangular", [] { randomTriangular(0, 10); }, 2},
        {"randomTriangular equal ends", [] { randomTriangular(5, 5); }, 0},
        {"randomTriangular nearly equal", [] { randomTriangular(5, 5.000001); }, 0},
        {"randomSign",
         [] {
             double v = 3;
             randomSign(v);
         },
         1},
    };
    for (const auto& c : cases) {
        seedRand15(99);
        c.call();
        const uint32_t after = rand15State();
        seedRand15(99);
        for (int i = 0; i < c.draws; ++i) {
            rand15();
        }
        EXPECT_EQ(after, rand15State()) << c.name;
    }
}

TEST(RandomHelpers, ValuesFollowTheirFormulas) {
    seedRand15(1); // first draw 41, second 18467
    EXPECT_DOUBLE_EQ(randomUnit(), 41 * kRandScale);
    seedRand15(1);
    EXPECT_EQ(randomInt(3, 8), 3 + 41 % 6);
    seedRand15(1);
    EXPECT_DOUBLE_EQ(randomBetween(10, 20), (41 * 10.0) * kRandScale + 10);
    seedRand15(1);
    EXPECT_DOUBLE_EQ(randomBetween(20, 10), (41 * -10.0) * kRandScale + 20);
    seedRand15(1);
    double v = -2.5;
    randomSign(v); // 41 is odd: stays positive
    EXPECT_EQ(v, 2.5);
    seedRand15(2); // first draw 45: odd too; find an even one
    seedRand15(1);
    rand15();
    v = 7; // next draw 18467 odd
    randomSign(v);
    EXPECT_EQ(v, 7);
    rand15();
    v = 7; // 26500 even
    randomSign(v);
    EXPECT_EQ(v, -7);
}

TEST(RandomHelpers, TriangularStaysInRangeAndPeaksInTheMiddle) {
    seedRand15(4242);
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i) {
        const double t = randomTriangular(0, 10);
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 10);
        buckets[t >= 10 ? 9 : static_cast<int>(t)]++;
    }
    EXPECT_GT(buckets[4], 3 * buckets[0]);
    EXPECT_GT(buckets[5], 3 * buckets[9]);
    seedRand15(8);
    for (int i = 0; i < 10000; ++i) {
        const int r = randomInt(3, 8);
        ASSERT_GE(r, 3);
        ASSERT_LE(r, 8);
    }
}

// The first draw places x in the lower half, the second decides the mirror: from state 11 the
// draws are 74 and 27648, and taking them the other way round gives 1.2188787499618519.
TEST(RandomHelpers, TriangularTakesPositionThenMirrorDraw) {
    seedRand15(11);
    EXPECT_DOUBLE_EQ(randomTriangular(-3, 7), 2.011291848506119);
}

} // namespace
