// Starts the saver on the current offscreen context the way a window host does, on driven time
// from zero, so that every run with the same seed and frame durations draws the same frames.
#pragma once

#include <cstdint>

struct OffscreenStart {
    int width = 0;
    int height = 0;
    uint32_t seed = 1;
    bool preview = false;
    int maxTextureSize = 0; // 0: the driver's limit
};

void startOffscreenSaver(const OffscreenStart& start);
// Moves driven time on by one frame and paints it.
void paintOffscreenFrame(int64_t frameNanoseconds);
