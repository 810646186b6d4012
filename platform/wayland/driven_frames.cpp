/*
 * Reads a frame count and a step in milliseconds from the environment, then grants that many
 * frames, moving driven time one step before each; "3:40" gives frames at 40, 80 and 120 ms.
 * Without a valid setting, each request is granted and time is left alone.
 */
#include "platform/wayland/driven_frames.h"

#include "saver/host/cloud_worker_control.h"
#include "saver/host/time_source.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool driven = false;
int framesLeft = 0;
int64_t frameNanoseconds = 0;

} // namespace

bool startDrivenFrames() {
    const char* value = std::getenv("KESTROVA_TEST_FRAMES");
    int frames = 0;
    int milliseconds = 0;
    if (value == nullptr || std::sscanf(value, "%d:%d", &frames, &milliseconds) != 2 ||
        frames <= 0 || milliseconds <= 0) {
        return false;
    }
    driven = true;
    framesLeft = frames;
    frameNanoseconds = static_cast<int64_t>(milliseconds) * 1000000;
    useDrivenTime(0);
    return true;
}

bool nextDrivenFrame() {
    if (!driven) {
        return true;
    }
    if (framesLeft == 0) {
        return false;
    }
    --framesLeft;
    waitForCloudPicture();
    advanceDrivenTime(frameNanoseconds);
    return true;
}
