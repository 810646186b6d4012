#include "saver/host/frame_clock.h"

#include "saver/camera/random.h"
#include "saver/host/time_source.h"

FrameClock frameClock;

void FrameClock::start() {
    startAt(readCounter(), readCounterFrequency());
}

void FrameClock::tick() {
    tickAt(readCounter());
}

void FrameClock::startAt(int64_t counter, int64_t frequency) {
    counterFrequency = frequency;
    startCounter = previousCounter = windowStartCounter = counter;
}

void FrameClock::tickAt(int64_t now) {
    ++framesInWindow;
    const double frequency = static_cast<double>(counterFrequency);
    frameSeconds = static_cast<double>(now - previousCounter) / frequency;
    previousCounter = now;
    secondsSinceStart = static_cast<double>(now - startCounter) / frequency;
    const double window = static_cast<double>(now - windowStartCounter) / frequency;
    if (window >= 1.0) {
        framesPerSecond = static_cast<double>(framesInWindow) / window;
        framesInWindow = 0;
        windowStartCounter = now;
    }
}

bool randomEventDue(double meanSeconds) {
    const int draw = rand15();
    // A frame of zero length (two ticks on one counter value) counts as due: the event cannot
    // be scaled to it, and it must not divide by zero.
    if (!(frameClock.frameSeconds > 0)) {
        return true;
    }
    const double n = meanSeconds / frameClock.frameSeconds + 1;
    if (!(n < 2147483647.0)) {
        return draw == 0;
    }
    const int divisor = static_cast<int>(n);
    return draw % (divisor < 1 ? 1 : divisor) == 0;
}
