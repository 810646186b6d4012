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
// Only for sleeping: the data itself passes through the atomic state word. Never destroyed, so
// that a worker still running at exit never meets a destroyed mutex.
struct Wake {
    std::mutex mutex;
    std::condition_variable signal;
};
Wake& wake() {
    static Wake* const shared = new Wake;
    return *shared;
}

void wakeWaiters() {
    std::lock_guard lock(wake().mutex);
    wake().signal.notify_all();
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
    std::unique_lock lock(wake().mutex);
    wake().signal.wait(lock, [wanted] {
        return cloudState.load(std::memory_order_acquire) == wanted ||
               cloudStop.load(std::memory_order_acquire);
    });
}
