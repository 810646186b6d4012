/*
 * Each reader chooses between the platform's clock and one shared driven nanosecond count, so
 * under driven time all four readings stay in step.
 */
#include "saver/host/time_source.h"

#include "platform/platform.h"

namespace {
bool driven = false;
int64_t drivenNanoseconds = 0;
int64_t drivenWallClockBase = 0;
} // namespace

int64_t readCounter() {
    return driven ? drivenNanoseconds : platformCounter();
}

int64_t readCounterFrequency() {
    return driven ? 1000000000 : platformCounterFrequency();
}

uint32_t readMilliseconds() {
    return driven ? static_cast<uint32_t>(drivenNanoseconds / 1000000) : platformMilliseconds();
}

int64_t readWallClockSeconds() {
    return driven ? drivenWallClockBase + drivenNanoseconds / 1000000000
                  : platformWallClockSeconds();
}

void useDrivenTime(int64_t nanoseconds, int64_t wallClockSeconds) {
    driven = true;
    drivenNanoseconds = nanoseconds;
    // Takes off the whole seconds already in the count, since reading adds them back: 1700000000
    // at 5000000000 ns stores 1699999995.
    drivenWallClockBase = wallClockSeconds - nanoseconds / 1000000000;
}

void advanceDrivenTime(int64_t nanoseconds) {
    drivenNanoseconds += nanoseconds;
}

void useSystemTime() {
    driven = false;
}
