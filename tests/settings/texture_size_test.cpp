/*
 * Checks chooseTextureSize against a table of requests, driver limits and caps, the last two
 * passed through the globals screenInfo and MaxDataResolutionPixels.
 */
#include "saver/host/screen_info.h"
#include "saver/imagery/texture_size.h"
#include "saver/settings/settings.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    int requested;
    int32_t maxTextureSize;
    int32_t maxDataResolution;
    int expected;
};

// With a cap of 600, 1024 is halved once to 512, which fits. A cap of 0 sets no limit, while a
// driver limit of 0 halves the request down to 0.
const SizeCase sizeCases[] = {
    {1024, 2048, 0, 1024},    {1024, 2048, 600, 512}, {1024, 256, 0, 256},
    {1024, 512, 1000, 512},   {1024, 2048, 300, 256}, {512, 2048, 0, 512},
    {1024, 1024, 1024, 1024}, {1000, 2048, 0, 1000}, // not a power of two: halving only if needed
    {1024, 0, 0, 0},                                 // nothing fits
    {1024, 2048, -1, 0},                             // a negative cap admits nothing
    {0, 2048, 0, 0},          {-5, 2048, 0, -5},     // unchanged
};

TEST(TextureSizeTest, HalvesUntilTheDriverLimitAndTheCapAllowIt) {
    // Both globals outlive this test, so they are put back at the end. EXPECT_EQ lets the loop go
    // on after a mismatch and reach that point.
    const int32_t savedMax = screenInfo.maxTextureSize;
    const int32_t savedCap = MaxDataResolutionPixels.value;
    for (const SizeCase& c : sizeCases) {
        SCOPED_TRACE(testing::Message() << c.requested << " limit " << c.maxTextureSize << " cap "
                                        << c.maxDataResolution);
        screenInfo.maxTextureSize = c.maxTextureSize;
        MaxDataResolutionPixels.value = c.maxDataResolution;
        EXPECT_EQ(chooseTextureSize(c.requested), c.expected);
    }
    screenInfo.maxTextureSize = savedMax;
    MaxDataResolutionPixels.value = savedCap;
}

} // namespace
