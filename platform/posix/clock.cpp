/*
 * Serves the two counters from one monotonic clock, which setting the date does not move, and
 * wall-clock seconds from the system time.
 */
#include "platform/platform.h"

#include <ctime>

namespace {
int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

int64_t platformCounter() {
    return monotonicNanoseconds();
}

int64_t platformCounterFrequency() {
    return 1000000000;
}

uint32_t platformMilliseconds() {
    // The cast keeps the low 32 bits: the count wraps to 0 after 4294967296 ms, about 49.7 days.
    return static_cast<uint32_t>(monotonicNanoseconds() / 1000000);
}

int64_t platformWallClockSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}
