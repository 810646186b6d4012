#include "saver/camera/random.h"
#include "saver/host/cloud_worker_control.h"
#include "saver/imagery/cloud_generator.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/imagery/cloud_worker.h"
#include "tests/cloud/cloud_reference.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Each case starts from a wanted image and a normal stop bound.
class CloudWorker : public ::testing::Test {
  protected:
    void SetUp() override {
        cloudState.store(CloudWanted);
        cloudStop.store(false);
        cloudWorkerStopMilliseconds = 5000;
    }
    void TearDown() override {
        stopCloudWorker();
        cloudWorkerStopMilliseconds = 5000;
    }
    std::vector<unsigned char> imageCopy() const {
        return {cloudImage, cloudImage + static_cast<size_t>(cloudImageSize) * cloudImageSize * 4};
    }
};

std::atomic<int> requestsSeen{0};

// A well-behaved stand-in: sleeps until an image is wanted or it is told to stop.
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

TEST_F(CloudWorker, StartsWithTheBufferAndStopsPromptlyWhileWaiting) {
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
}

TEST_F(CloudWorker, NoBufferMeansNoWorker) {
    EXPECT_FALSE(startCloudWorker(0, politeWorker));
    EXPECT_FALSE(cloudWorkerRunning());
    stopCloudWorker(); // nothing to stop: no effect
}

TEST_F(CloudWorker, AWorkerThatIgnoresTheStopIsLeftBehindWithItsBuffer) {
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
    std::free(buffer);
}

TEST_F(CloudWorker, HandsOverThePictureTheStepByStepMakerMakesRetryingOutOfRangeCoverage) {
    const unsigned seed = 20; // its first seven attempts fall outside 10..60 percent
    int attempts = 0;
    const ReferenceCloud expected = makeReferenceWorkerCloud(64, seed, attempts);
    ASSERT_EQ(attempts, 8);
    cloudWorkerSeed = seed;
    ASSERT_TRUE(startCloudWorker(64, cloudWorker));
    waitForCloudState(CloudReady);
    EXPECT_EQ(cloudCoverage, expected.coverage);
    EXPECT_TRUE(imageCopy() == expected.image);

    // Handing the buffer back starts the next picture: a different one.
    const std::vector<unsigned char> first = imageCopy();
    publishCloudState(CloudWanted);
    waitForCloudState(CloudReady);
    EXPECT_GE(cloudCoverage, 10);
    EXPECT_LE(cloudCoverage, 60);
    EXPECT_FALSE(imageCopy() == first);
}

double threadCpuMilliseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

clockid_t workerClock;
void measuredCloudWorker() {
    pthread_getcpuclockid(pthread_self(), &workerClock); // read after the worker's first hand-over
    cloudWorker();
}

TEST_F(CloudWorker, UsesNoProcessorWhileItsPictureWaitsToBeTaken) {
    cloudWorkerSeed = 5;
    ASSERT_TRUE(startCloudWorker(256, measuredCloudWorker));
    waitForCloudState(CloudReady);
    const double idleStart = threadCpuMilliseconds(workerClock);
    // Keep this thread busy for a while: a polling worker would burn time on the other core.
    const auto start = Clock::now();
    std::vector<unsigned char> scratch(256 * 256 * 4, 100);
    while (Clock::now() - start < std::chrono::milliseconds(300)) {
        carveDarkLanes(scratch.data(), 256);
    }
    const double idleCpu = threadCpuMilliseconds(workerClock) - idleStart;
    EXPECT_LT(idleCpu, 2.0) << "the waiting worker used the processor";

    // The same clock does count the worker's time once it has work again.
    publishCloudState(CloudWanted);
    waitForCloudState(CloudReady);
    EXPECT_GT(threadCpuMilliseconds(workerClock) - idleStart, idleCpu);
}

enum class StopWhile { Generating, Ready, JustHandedBack };

TEST_F(CloudWorker, StopEndsTheWorkerAtOnceAndCleanlyWhateverItIsDoing) {
    for (const StopWhile when :
         {StopWhile::Generating, StopWhile::Ready, StopWhile::JustHandedBack}) {
        SCOPED_TRACE(static_cast<int>(when));
        SetUp();
        cloudWorkerStopMilliseconds = 4000;
        cloudWorkerSeed = 11;
        ASSERT_TRUE(startCloudWorker(1024, cloudWorker));
        if (when == StopWhile::Generating) {
            while (cloudState.load() == CloudWanted) { // a few microseconds
                std::this_thread::yield();
            }
        } else {
            waitForCloudState(CloudReady);
            if (when == StopWhile::JustHandedBack) {
                publishCloudState(CloudWanted);
            }
        }
        const auto start = Clock::now();
        stopCloudWorker();
        const auto took = Clock::now() - start;
        EXPECT_FALSE(cloudWorkerRunning());
        EXPECT_EQ(cloudImage, nullptr);
        // Ended by the stop request, well inside the bound beyond which it would be left behind.
        EXPECT_LT(took, std::chrono::milliseconds(2000));
    }
}

} // namespace
