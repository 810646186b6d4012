#include "saver/host/cloud_worker_control.h"

#include "platform/platform.h"
#include "saver/imagery/cloud_handover.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

int cloudWorkerStopMilliseconds = 5000;

namespace {
std::thread cloudWorker;
std::mutex endMutex;
std::condition_variable endSignal;
bool workerEnded = false;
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
    {
        std::lock_guard lock(endMutex);
        workerEnded = false;
    }
    cloudWorker = std::thread([entry] {
        entry();
        std::lock_guard lock(endMutex);
        workerEnded = true;
        endSignal.notify_all();
    });
    return true;
}

bool cloudWorkerRunning() {
    return cloudWorker.joinable();
}

void stopCloudWorker() {
    bool mayFree = true;
    if (cloudWorker.joinable()) {
        requestCloudStop();
        bool ended;
        {
            std::unique_lock lock(endMutex);
            ended = endSignal.wait_for(lock, std::chrono::milliseconds(cloudWorkerStopMilliseconds),
                                       [] { return workerEnded; });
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
