// Time for the frame loop: started when the GL window is made, ticked once at the start of every
// frame so that everything in one frame sees the same values.
#pragma once

#include <cstdint>

struct FrameClock {
    int64_t counterFrequency = 0;
    int64_t startCounter = 0;
    int64_t previousCounter = 0;
    int64_t windowStartCounter = 0;
    uint32_t framesInWindow = 0;
    double secondsSinceStart = 0;
    double frameSeconds = 0;    // duration of the previous frame
    double framesPerSecond = 0; // over the last completed window of at least one second

    void start();
    void tick();
    // The same with the counter value given, for callers that drive time themselves.
    void startAt(int64_t counter, int64_t frequency);
    void tickAt(int64_t counter);
};

extern FrameClock frameClock;

// Per-frame random event with a mean interval in seconds, whatever the frame rate: one draw.
bool randomEventDue(double meanSeconds);
