/*
 * Holds the shared display facts and turns a density into a text scale.
 */
#include "saver/host/screen_info.h"

#include <algorithm>
#include <cmath>

ScreenInfo screenInfo;

int textScaleForDpi(double dpi) {
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        return 1;
    }
    // 144 DPI gives 1.5, rounded to 2; 600 gives 6, clamped to 4.
    const double scale = std::round(dpi / 96);
    return static_cast<int>(std::clamp(scale, 1.0, static_cast<double>(kMaxTextScale)));
}
