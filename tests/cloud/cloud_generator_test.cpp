#include "saver/camera/random.h"
#include "saver/imagery/cloud_generator.h"
#include "saver/imagery/cloud_handover.h"
#include "tests/cloud/cloud_reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct Made {
    std::vector<unsigned char> image;
    double coverage = 0;
    Vec3 tint;
    uint32_t stateAfter = 0;
};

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

struct ReferenceCase {
    int side;
    uint32_t seed;
    double cover;
    double roughness;
};

TEST(CloudGenerator, MakesTheSameBytesAndDrawsAsTheStepByStepMaker) {
    const ReferenceCase cases[] = {
        {2, 5, 0.4, 0.5},       {4, 9, 0.3, 0.45},   {64, 1, 0.35, 0.55},     {64, 77, 0.5, 0.65},
        {128, 1234, 0.45, 0.6}, {256, 99, 0.3, 0.5}, {512, 4242, 0.42, 0.47}, {1024, 7, 0.38, 0.62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " px, seed " << c.seed);
        const Made fast = makeCloud(c.side, c.seed, c.cover, c.roughness);
        seedRand15(c.seed);
        const ReferenceCloud slow = makeReferenceCloud(c.side, c.cover, c.roughness);
        EXPECT_EQ(fast.coverage, slow.coverage);
        EXPECT_EQ(fast.tint.x + fast.tint.y + fast.tint.z, slow.tintSum);
        EXPECT_EQ(fast.stateAfter, rand15State()) << "a different number of draws";
        EXPECT_TRUE(fast.image == slow.image);
        std::printf("side %d seed %u coverage %.17g tint %g %g %g\n", c.side, c.seed, fast.coverage,
                    fast.tint.x, fast.tint.y, fast.tint.z);
    }
}

} // namespace
