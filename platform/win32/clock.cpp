// Clocks on Windows: the performance counter for the frame clock, the multimedia timer for
// millisecond spacing and seeds.
#include "platform/platform.h"

#include <windows.h>

#include <mmsystem.h>

#include <ctime>

int64_t platformCounter() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t platformCounterFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

uint32_t platformMilliseconds() {
    return timeGetTime();
}

int64_t platformWallClockSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}
