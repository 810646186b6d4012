#include "saver/host/cloud_worker_control.h"
#include "saver/imagery/cloud_handover.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> requestsSeen{0};

// A well-behaved worker: sleeps until an image is wanted or it is told to stop.
void politeWorker() {
    while (!cloudStop.load()) {
        waitForCloudState(CloudWanted);
        if (cloudStop.load()) {
            break;
        }
        publishCloudState(CloudGenerating);
        cloudImage[0] = 7;
        ++requestsSeen;
        publishCloudState(CloudReady);
    }
}

std::atomic<bool> releaseStubborn{false};
void stubbornWorker() { // never looks at the stop flag
    while (!releaseStubborn.load()) {
        std::this_thread::yield();
    }
}

TEST(CloudWorker, StartsWithTheBufferAndStopsPromptlyWhileWaiting) {
    cloudState.store(CloudWanted);
    ASSERT_TRUE(startCloudWorker(16, politeWorker));
    EXPECT_EQ(cloudImageSize, 16);
    waitForCloudState(CloudReady);
    EXPECT_EQ(cloudImage[0], 7);
    // The worker now waits for the next request; stopping must wake it, not time out.
    cloudWorkerStopMilliseconds = 60000;
    stopCloudWorker();
    EXPECT_FALSE(cloudWorkerRunning());
    EXPECT_EQ(cloudImage, nullptr);
    EXPECT_EQ(requestsSeen.load(), 1);
    cloudWorkerStopMilliseconds = 5000;
}

TEST(CloudWorker, NoBufferMeansNoWorker) {
    EXPECT_FALSE(startCloudWorker(0, politeWorker));
    EXPECT_FALSE(cloudWorkerRunning());
    stopCloudWorker(); // nothing to stop: no effect
}

TEST(CloudWorker, AWorkerThatIgnoresTheStopIsLeftBehindWithItsBuffer) {
    cloudState.store(CloudWanted);
    releaseStubborn = false;
    ASSERT_TRUE(startCloudWorker(8, stubbornWorker));
    unsigned char* buffer = cloudImage;
    cloudWorkerStopMilliseconds = 20;
    stopCloudWorker();
    EXPECT_FALSE(cloudWorkerRunning());
    EXPECT_EQ(cloudImage, nullptr);
    // The buffer was not freed under the running worker: still writable here.
    buffer[0] = 1;
    releaseStubborn = true;
    cloudWorkerStopMilliseconds = 5000;
    std::free(buffer);
}

} // namespace
