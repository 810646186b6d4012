/*
 * Runs a loop that sleeps until a picture is wanted, marks the shared buffer as taken, generates
 * until the coverage fits and publishes the result.
 */
#include "saver/imagery/cloud_worker.h"

#include "saver/camera/random.h"
#include "saver/imagery/cloud_generator.h"
#include "saver/imagery/cloud_handover.h"

uint32_t cloudWorkerSeed = 0;

namespace {
constexpr double kParameterScale = 6.1037018951994385e-06; // 0.2 / 32767

bool stopRequested() {
    return cloudStop.load(std::memory_order_acquire);
}

bool acceptedCoverage(double coverage) {
    return coverage >= 10 && coverage <= 60;
}
} // namespace

void cloudWorker() {
    seedRand15(cloudWorkerSeed);
    for (;;) {
        waitForCloudState(CloudWanted); // blocks; the hand-back of an image or the stop wakes it
        if (stopRequested()) {
            return;
        }
        const int side = cloudImageSize;
        publishCloudState(CloudGenerating);
        const double cover = rand15() * kParameterScale + 0.3;
        const double roughness = rand15() * kParameterScale + 0.45;
        double coverage;
        // Retries keep cover and roughness but differ, because the random state runs on from the
        // last attempt.
        do {
            coverage = generateCloud(cloudImage, side, side, 4, cover, roughness);
            // Tested before the coverage: a stopped attempt returns -1, which the loop would
            // otherwise reject and retry.
            if (stopRequested()) {
                return; // a picture cut short is never handed over
            }
        } while (!acceptedCoverage(coverage));
        cloudCoverage = coverage;
        publishCloudState(CloudReady);
    }
}
