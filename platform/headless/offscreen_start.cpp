#include "platform/headless/offscreen_start.h"

#include "platform/posix/software_renderer.h"
#include "saver/camera/random.h"
#include "saver/host/host_events.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"

void startOffscreenSaver(const OffscreenStart& start) {
    useDrivenTime(0);
    seedRand15(start.seed);
    screenInfo.isPreview = start.preview;
    screenInfo.screenWidth = screenInfo.clientWidth = start.width;
    screenInfo.screenHeight = screenInfo.clientHeight = start.height;
    screenInfo.colourBits = 32;
    hostGlWindowCreated(!currentContextIsSoftware());
    if (start.maxTextureSize > 0) {
        screenInfo.maxTextureSize = start.maxTextureSize;
    }
    hostGlWindowSized(start.width, start.height);
}

void paintOffscreenFrame(int64_t frameNanoseconds) {
    advanceDrivenTime(frameNanoseconds);
    hostPaint();
}
