/*
 * Puts the saver's settings, clock, random seed and screen description in place, then reports the
 * window as created and sized, in that order. After that, each call of paintOffscreenFrame is one
 * step of driven time and one paint.
 */
#include "platform/headless/offscreen_start.h"

#include "platform/posix/software_renderer.h"
#include "saver/camera/random.h"
#include "saver/host/host_events.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/overlay/connection_sequence.h"
#include "saver/settings/settings.h"

#include <algorithm>

void startOffscreenSaver(const OffscreenStart& start) {
    // Only the values in memory change: the settings file keeps what the user stored.
    if (!start.connectionSequence) {
        IPResFailures.value = kSkipConnectionValue;
    }
    if (!start.textOverlays) {
        ShowTextOverlays.value = 0;
        VideoHz.value = 0;
        // Raises a lower value to 6 and leaves a higher one: 2 becomes 6, 9 stays 9.
        UCS.value = std::max(UCS.value, 6); // past the starts that show the hardware notes
    }
    useDrivenTime(0);
    seedRand15(start.seed);
    screenInfo.isPreview = start.preview;
    screenInfo.screenWidth = screenInfo.clientWidth = start.width;
    screenInfo.screenHeight = screenInfo.clientHeight = start.height;
    screenInfo.colourBits = 32;
    screenInfo.textScale = start.textScale;
    hostGlWindowCreated(!currentContextIsSoftware());
    // Applied after the window's creation and before its sizing, so hostGlWindowSized already sees
    // the override.
    if (start.maxTextureSize > 0) {
        screenInfo.maxTextureSize = start.maxTextureSize;
    }
    hostGlWindowSized(start.width, start.height);
}

void paintOffscreenFrame(int64_t frameNanoseconds) {
    // Time moves before the paint, so with 40 ms frames the first one shows the time 40 ms, not 0.
    advanceDrivenTime(frameNanoseconds);
    hostPaint();
}
