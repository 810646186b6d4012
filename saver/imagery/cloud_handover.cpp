#include "saver/imagery/cloud_handover.h"

#include <condition_variable>
#include <mutex>

std::atomic<int> cloudState{CloudWanted};
std::atomic<bool> cloudStop{false};
int cloudImageSize = 0;
unsigned char* cloudImage = nullptr;
double cloudCoverage = 0;
Vec3 cloudTint;

namespace {
// Only for sleeping: the data itself passes through the atomic state word.
std::mutex wakeMutex;
std::condition_variable wakeSignal;

void wakeWaiters() {
    std::lock_guard lock(wakeMutex);
    wakeSignal.notify_all();
}
} // namespace

void publishCloudState(int state) {
    cloudState.store(state, std::memory_order_release);
    wakeWaiters();
}

void requestCloudStop() {
    cloudStop.store(true, std::memory_order_release);
    wakeWaiters();
}

void waitForCloudState(int wanted) {
    std::unique_lock lock(wakeMutex);
    wakeSignal.wait(lock, [wanted] {
        return cloudState.load(std::memory_order_acquire) == wanted ||
               cloudStop.load(std::memory_order_acquire);
    });
}
