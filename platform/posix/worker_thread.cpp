#include "platform/platform.h"

bool platformForceEndThread(std::thread& worker) {
    // A thread cannot be killed safely here. Let it go; the process ends it at exit, and the
    // caller keeps the buffer it may still write.
    worker.detach();
    return false;
}
