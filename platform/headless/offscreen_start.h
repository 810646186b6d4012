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
    // As a full-screen start: the connection log first, the scene once it has finished. false
    // starts the scene at once, as IPResFailures 947 does, for runs about the 3-D scene.
    bool connectionSequence = true;
    // false: no text over the scene at all (labels, frame rate, hardware notes), so that
    // what is lit is the scene alone.
    bool textOverlays = true;
    int textScale = 1; // screen pixels per font pixel, as on a display of textScale x 96 DPI
};

void startOffscreenSaver(const OffscreenStart& start);
// Moves driven time on by one frame and paints it.
void paintOffscreenFrame(int64_t frameNanoseconds);
