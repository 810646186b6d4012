// What the Wayland tests compare captures with: the offscreen renderer's frame at the same size
// and seed, and how far a capture is from it.
#pragma once

#include "tests/wayland/sway_session.h"

#include <string>

struct Difference {
    int pixels = 0;
    int largestStep = 0; // in any one channel
};

Difference compare(const Capture& shown, const Capture& expected);

// The same frame up to rounding: a window's buffer (the compositor's format, without alpha) is
// blended with other rounding than the renderer's framebuffer object, and the compositor's copy
// to the output rounds again, so a few pixels in a hundred are one or two steps off in a channel
// (at 1280 x 480, drawn straight into one output's window: 927 pixels, by up to 2). A frame
// before or after, or another seed, is off by far more.
bool sameFrame(const Difference& difference, const Capture& expected);

// The settings under which the saver and the renderer draw the same picture: the scene at once,
// and well past the starts that show hardware notes, so that both runs draw the same text.
extern const char kSameTextSettings[];

// kestrova-render's frame `frames` (each 40 ms) at `width` x `height` from seed 0, with the text
// scale given; the settings are kSameTextSettings. Empty when it failed (its errors are in
// `folder`/render.err).
Capture renderedFrame(const std::string& folder, int width, int height, int frames,
                      int textScale = 1);
