// The cloud worker and the nebula spawner together in the real frame pipeline.
#include "saver/host/cloud_worker_control.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/scene/nebula.h"
#include "tests/gl/offscreen_saver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

// The share of pixels brighter than a faint star's glimmer.
double litShare(const Image& image) {
    long lit = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            lit += image.brightest(x, y) > 12;
        }
    }
    return static_cast<double>(lit) / (image.width * image.height);
}

TEST(NebulaPipelineGl, AWorkerPictureBecomesANebulaThatFadesInAndTheStopIsQuickAndClean) {
    // A driver limit of 256 shrinks the cloud, which keeps this lean under the thread sanitizer.
    auto saver = std::make_unique<OffscreenSaver>(OffscreenStart{.width = 320,
                                                                 .height = 240,
                                                                 .seed = 5,
                                                                 .maxTextureSize = 256,
                                                                 .connectionSequence = false,
                                                                 .textOverlays = false});
    ASSERT_TRUE(saver->ready());
    ASSERT_TRUE(cloudWorkerRunning());
    EXPECT_EQ(cloudImageSize, 256);
    // Long frames, for the same reason.
    saver->runFor(1.92, 0.96);
    EXPECT_EQ(Nebula::liveCount, 0) << "the first comes after 2000 ms";
    const double starsOnly = litShare(saver->grab());

    waitForCloudState(CloudReady); // the worker's first picture
    saver->paintOne(0.08);
    EXPECT_EQ(Nebula::liveCount, 0) << "exactly 2000 ms is not yet more than 2000 ms";
    saver->paintOne(0.04);
    EXPECT_EQ(Nebula::liveCount, 1);

    saver->runFor(12, 2);
    const double withCloud = litShare(saver->grab());
    EXPECT_GT(withCloud, starsOnly + 0.08) << "a nebula fills much of the view";
    // Taking the picture asked for the next one.
    waitForCloudState(CloudReady);
    saver->paintOne(0.04);
    EXPECT_GE(Nebula::liveCount, 2);

    const auto start = std::chrono::steady_clock::now();
    saver.reset(); // the window's teardown: scene, then the worker
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_FALSE(cloudWorkerRunning());
    EXPECT_EQ(cloudImage, nullptr);
    EXPECT_EQ(Nebula::liveCount, 0);
}

} // namespace
