#include "saver/host/cloud_worker_control.h"

#include "platform/platform.h"
#include "saver/imagery/cloud_handover.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

int cloudWorkerStopMilliseconds = 5000;

namespace {
std::thread cloudWorker;

// How the worker says it has ended. Never destroyed: a worker left running after a stop that
// timed out may still signal here while the process runs its exit handlers.
struct WorkerEnd {
    std::mutex mutex;
    std::condition_variable signal;
    bool ended = false;
};
WorkerEnd& workerEnd() {
    static WorkerEnd* const end = new WorkerEnd;
    return *end;
}
} // namespace

bool startCloudWorker(int imageSize, void (*entry)()) {
    if (cloudWorker.joinable() || imageSize <= 0) {
        return false;
    }
    const size_t bytes = static_cast<size_t>(imageSize) * static_cast<size_t>(imageSize) * 4;
    cloudImage = static_cast<unsigned char*>(std::malloc(bytes));
    if (cloudImage == nullptr) {
        return false;
    }
    cloudImageSize = imageSize;
    cloudStop.store(false);
    WorkerEnd& end = workerEnd();
    {
        std::lock_guard lock(end.mutex);
        end.ended = false;
    }
    try {
        cloudWorker = std::thread([entry, &end] {
            entry();
            std::lock_guard lock(end.mutex);
            end.ended = true;
            end.signal.notify_all();
        });
    } catch (const std::exception&) { // no thread (or no memory to start one): no clouds then
        std::free(cloudImage);
        cloudImage = nullptr;
        return false;
    }
    return true;
}

bool cloudWorkerRunning() {
    return cloudWorker.joinable();
}

void stopCloudWorker() {
    bool mayFree = true;
    if (cloudWorker.joinable()) {
        requestCloudStop();
        WorkerEnd& end = workerEnd();
        bool ended;
        {
            std::unique_lock lock(end.mutex);
            ended =
                end.signal.wait_for(lock, std::chrono::milliseconds(cloudWorkerStopMilliseconds),
                                    [&end] { return end.ended; });
        }
        if (ended) {
            cloudWorker.join();
        } else {
            mayFree = platformForceEndThread(cloudWorker);
        }
    }
    if (cloudImage != nullptr && mayFree) {
        std::free(cloudImage);
    }
    cloudImage = nullptr; // a worker still running keeps the block it writes
}

bool waitForCloudPicture() {
    if (!cloudWorkerRunning()) {
        return false;
    }
    waitForCloudState(CloudReady);
    return cloudState.load(std::memory_order_acquire) == CloudReady;
}
