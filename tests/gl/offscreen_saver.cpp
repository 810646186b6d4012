/*
 * Drives the saver's offscreen pipeline on a headless GL context so that tests can step time and
 * read pixels back. Construction makes the context first, then runs the start-up, and sets ready_
 * only after both; the destructor tears down the host's window only if that flag is set. In
 * between, runFor repeats paintOne, and grab copies the current picture out.
 */
#include "tests/gl/offscreen_saver.h"

#include "platform/headless/offscreen_start.h"
#include "saver/camera/random.h"
#include "saver/host/host_events.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

int Image::brightest(int x, int y) const {
    return std::max({at(x, y, 0), at(x, y, 1), at(x, y, 2)});
}

OffscreenSaver::OffscreenSaver(const OffscreenStart& start) {
    if (!context_.create(start.width, start.height)) {
        ADD_FAILURE() << "no headless GL context";
        return;
    }
    startOffscreenSaver(start);
    ready_ = true;
}

OffscreenSaver::OffscreenSaver(int width, int height, uint32_t seed, bool preview)
    : OffscreenSaver(OffscreenStart{.width = width,
                                    .height = height,
                                    .seed = seed,
                                    .preview = preview,
                                    .connectionSequence = false,
                                    .textOverlays = false}) {}

OffscreenSaver::~OffscreenSaver() {
    // The context_ member is destroyed after this body, so the teardown still has its GL context.
    if (ready_) {
        hostGlWindowDestroying();
    }
    useSystemTime();
}

void OffscreenSaver::paintOne(double frameSeconds) {
    paintOffscreenFrame(static_cast<int64_t>(std::llround(frameSeconds * 1e9)));
    // What the buffer swap does on screen: without it the driver keeps every frame's queued
    // work, and the process grows by megabytes a second.
    glFinish();
}

void OffscreenSaver::runFor(double seconds, double frameSeconds) {
    // Rounded, since a quotient just under a whole number would lose a frame if cut off: 3.0 s at
    // 0.04 s is 75 frames.
    const int frames = static_cast<int>(std::lround(seconds / frameSeconds));
    for (int i = 0; i < frames; ++i) {
        paintOne(frameSeconds);
    }
}

Image OffscreenSaver::grab() const {
    Image image;
    image.width = context_.width();
    image.height = context_.height();
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    glFinish();
    context_.readRgb(image.rgb.data());
    return image;
}
