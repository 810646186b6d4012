/*
 * Tests the rule that accepts a tint and the loop that draws until the rule is met. The first test
 * probes both sides of each limit; the second replays the same draws from a saved random state.
 */
#include "saver/camera/random.h"
#include "saver/scene/nebula_tint.h"

#include <gtest/gtest.h>

namespace {

TEST(NebulaTint, KeepsNeitherStrongGreenNorTooDarkNorTooBright) {
    struct Case {
        int r, g, b;
        bool kept;
    };
    // Sums from 153 to 323 pass. Green fails only when it is above 115 and also above red + blue:
    // 120 against 121 is kept, 120 against 110 is not.
    const Case cases[] = {
        {126, 126, 71, true},                        // sum 323
        {126, 126, 72, false},                       // sum 324
        {50, 50, 52, false},                         // sum 152
        {50, 50, 53, true},                          // sum 153
        {100, 30, 30, true},   {10, 120, 111, true}, // green, but not above red + blue
        {10, 120, 100, false}, {0, 116, 50, false},  // too green
        {0, 115, 50, true},                          // green of 115 is not "above 115"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nebulaTintAccepted(c.r, c.g, c.b), c.kept) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(NebulaTint, DrawsWholeTriplesUntilOneIsKept) {
    seedRand15(1);
    for (int i = 0; i < 500; ++i) {
        const uint32_t before = rand15State();
        Vec3 tint;
        chooseNebulaTint(tint);
        EXPECT_TRUE(nebulaTintAccepted(static_cast<int>(tint.x), static_cast<int>(tint.y),
                                       static_cast<int>(tint.z)));
        // Replaying the draws: the kept triple is the first acceptable one.
        const uint32_t after = rand15State();
        // The state can be fed back as a seed, which rewinds the sequence. The replay ends where
        // the real call ended, so the next round goes on with new draws.
        seedRand15(before);
        int r, g, b;
        do {
            r = rand15() % 127;
            g = rand15() % 127;
            b = rand15() % 127;
        } while (!nebulaTintAccepted(r, g, b));
        ASSERT_EQ(rand15State(), after);
        ASSERT_EQ(Vec3(r, g, b).x, tint.x);
        ASSERT_EQ(g, tint.y);
        ASSERT_EQ(b, tint.z);
    }
}

} // namespace
