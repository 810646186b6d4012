// What the host learns about the display; written by the host only.
#pragma once

#include <cstdint>

struct ScreenInfo {
    int32_t clientWidth = 0; // the GL window
    int32_t clientHeight = 0;
    int32_t screenWidth = 0; // the primary display
    int32_t screenHeight = 0;
    int32_t colourBits = 0;
    bool hardwareAccelerated = true;
    int32_t maxTextureSize = 0;
    bool isPreview = false;
};

extern ScreenInfo screenInfo;
