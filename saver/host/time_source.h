// Every clock the saver reads goes through here, so that tests and the offscreen renderer can run
// the saver on time they drive themselves instead of the system's clocks.
#pragma once

#include <cstdint>

int64_t readCounter();          // frame clock ticks
int64_t readCounterFrequency(); // frame clock ticks per second
uint32_t readMilliseconds();    // wrapping millisecond count for spawn spacing
int64_t readWallClockSeconds(); // calendar time for the overlay time stamp

// Switches every clock to driven time: the counter reads `nanoseconds`, the millisecond count and
// the calendar follow it. Call advanceDrivenTime to move it on.
void useDrivenTime(int64_t nanoseconds, int64_t wallClockSeconds = 1700000000);
void advanceDrivenTime(int64_t nanoseconds);
void useSystemTime();
