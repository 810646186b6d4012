// The cloud worker when its image buffer or its thread cannot be had, for real, under a ceiling on
// the address space: no worker, no buffer left behind (the address sanitizer's leak check), and a
// saver that runs on without nebulae.
#include "platform/headless/egl_context.h"
#include "platform/headless/offscreen_start.h"
#include "saver/host/cloud_worker_control.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/host_events.h"
#include "saver/host/time_source.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/scene/nebula.h"
#include "saver/scene/star.h"
#include "tests/imagery/address_space_limit.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;
constexpr int kImageSize = 1024;
constexpr size_t kImageBytes = size_t{kImageSize} * kImageSize * 4;

std::atomic<int> workerRuns{0};
void countingWorker() {
    ++workerRuns;
}

size_t defaultThreadStackBytes() {
    pthread_attr_t attributes;
    size_t bytes = 0;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &bytes);
        pthread_attr_destroy(&attributes);
    }
    return bytes;
}

struct StartCase {
    const char* name;
    size_t headroom;
};

TEST(CloudWorkerAllocation, NoBufferOrNoThreadMeansNoWorkerAndNothingHeld) {
    const size_t stack = defaultThreadStackBytes();
    ASSERT_GE(stack, 2 * kMegabyte) << "a thread stack this small fits under any ceiling here";
    const StartCase cases[] = {
        {"the image buffer cannot be had", kImageBytes / 2},
        {"the buffer can, the worker's thread cannot", kImageBytes + stack / 2},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            AddressSpaceLimit limit(c.headroom);
            ASSERT_TRUE(limit.active());
            EXPECT_FALSE(startCloudWorker(kImageSize, countingWorker));
        }
        EXPECT_FALSE(cloudWorkerRunning());
        EXPECT_EQ(cloudImage, nullptr);
        stopCloudWorker(); // nothing to stop: no effect
    }
    EXPECT_EQ(workerRuns.load(), 0);
    // With the memory back the same start succeeds: the ceiling was what refused it.
    ASSERT_TRUE(startCloudWorker(kImageSize, countingWorker));
    stopCloudWorker();
    EXPECT_EQ(workerRuns.load(), 1);
    EXPECT_EQ(cloudImage, nullptr);
}

// The whole start-up under a ceiling too low for the 4 MB cloud image but high enough for the
// font, flare and sun textures: the scene is drawn, and no nebula ever comes.
TEST(CloudWorkerAllocation, ASaverWhoseCloudImageCannotBeHadRunsOnWithoutNebulae) {
    constexpr int kWidth = 160;
    constexpr int kHeight = 120;
    HeadlessGlContext context;
    ASSERT_TRUE(context.create(kWidth, kHeight));
    {
        // The image's own mapping takes a page more than this; the textures before it far less.
        AddressSpaceLimit limit(kImageBytes);
        ASSERT_TRUE(limit.active());
        startOffscreenSaver(OffscreenStart{.width = kWidth,
                                           .height = kHeight,
                                           .seed = 3,
                                           .connectionSequence = false,
                                           .textOverlays = false});
    }
    EXPECT_NE(fontTexture, -1) << "the rest of the start-up had what it needed";
    EXPECT_EQ(cloudImageSize, kImageSize);
    EXPECT_FALSE(cloudWorkerRunning());
    EXPECT_EQ(cloudImage, nullptr);

    // Long enough for several nebulae had there been a worker (the first comes after 2 s).
    for (int frame = 0; frame < 60; ++frame) {
        paintOffscreenFrame(500'000'000);
        glFinish();
        ASSERT_EQ(Nebula::liveCount, 0) << "frame " << frame;
    }
    EXPECT_EQ(cloudState.load(), CloudWanted);
    EXPECT_GT(Star::liveCount, 0);
    std::vector<unsigned char> rgb(size_t{kWidth} * kHeight * 3);
    context.readRgb(rgb.data());
    EXPECT_GT(*std::max_element(rgb.begin(), rgb.end()), 100) << "the stars are drawn";

    hostGlWindowDestroying();
    useSystemTime();
    EXPECT_FALSE(cloudWorkerRunning());
}

} // namespace
