// Runs the saver's real frame pipeline on the headless context with the settings found in the
// store, on driven time, and reports what the settings made of it:
//
//   settings_pipeline_probe FRAMES FRAME_SECONDS [MAX_TEXTURE_SIZE]
//
// prints "cloudImageSize N", "vsyncOff N" (calls that switched vertical sync off) and one line
// "close S" per request to close the saver, with the running time S of the frame that made it.
// The platform calls are counted on their way through (linked with --wrap); they still run.
#include "platform/headless/egl_context.h"
#include "platform/headless/offscreen_start.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/host_events.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/imagery/cloud_handover.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The wrapped symbols are the functions' C++ names (platformRequestClose(),
// platformDisableVsync()).
extern "C" void __real__Z20platformRequestClosev();
extern "C" void __real__Z20platformDisableVsyncv();

namespace {
int vsyncOffCalls = 0;
}

extern "C" void __wrap__Z20platformRequestClosev() {
    std::printf("close %.3f\n", frameClock.secondsSinceStart);
    __real__Z20platformRequestClosev();
}

extern "C" void __wrap__Z20platformDisableVsyncv() {
    ++vsyncOffCalls;
    __real__Z20platformDisableVsyncv();
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: settings_pipeline_probe FRAMES FRAME_SECONDS [MAX_TEXTURE]\n");
        return 2;
    }
    const long frames = std::strtol(argv[1], nullptr, 10);
    const double frameSeconds = std::strtod(argv[2], nullptr);
    constexpr int kSize = 64;
    HeadlessGlContext context;
    if (!context.create(kSize, kSize)) {
        return 1;
    }
    const int maxTexture = argc == 4 ? static_cast<int>(std::strtol(argv[3], nullptr, 10)) : 0;
    startOffscreenSaver({.width = kSize,
                         .height = kSize,
                         .maxTextureSize = maxTexture,
                         .connectionSequence = false});
    std::vector<unsigned char> pixels(kSize * kSize * 3);
    std::printf("cloudImageSize %d\nvsyncOff %d\n", cloudImageSize, vsyncOffCalls);
    // The host stops painting once a close was asked for; going on shows it is asked only once.
    for (long frame = 0; frame < frames; ++frame) {
        paintOffscreenFrame(std::llround(frameSeconds * 1e9));
        context.readRgb(pixels.data()); // each frame really drawn, as on a screen
    }
    hostGlWindowDestroying();
    context.destroy();
    return 0;
}
