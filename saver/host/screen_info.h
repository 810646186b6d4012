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
    // Screen pixels per font pixel along each side: 1 at 96 DPI, 2 on a display at 200 %. Set by
    // the platform from the display's density (or the user's choice) before the GL window exists.
    int32_t textScale = 1;
};

extern ScreenInfo screenInfo;

constexpr int kMaxTextScale = 4;

// The text scale for a display of `dpi` dots per inch: the nearest whole multiple of 96, at least
// 1 and at most kMaxTextScale. A density that cannot be right (zero, negative, not a number)
// gives 1.
int textScaleForDpi(double dpi);
