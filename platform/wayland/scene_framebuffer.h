// The picture of the whole virtual screen: each frame is drawn once into this framebuffer object,
// then every output copies its rectangle of it into its own window. Drawn offscreen as the
// offscreen renderer draws (colour and a 24-bit depth buffer), so a frame's pixels do not depend on
// how many outputs show it.
#pragma once

#include "platform/wayland/output_layout.h"

// (A lone output that shows the whole picture at its own pixels is drawn into directly: the copy
// would cost a fifth of a frame with a software renderer.)

// Makes (or remakes at a new size) the framebuffer; the GL context must be current. False when
// the driver cannot make it.
bool sizeSceneFramebuffer(int width, int height);
// The frame about to be drawn goes into the framebuffer (and F5 reads it from there).
void drawIntoSceneFramebuffer();
// The frame about to be drawn goes into the current window, `width` x `height` pixels.
void drawIntoWindow(int width, int height);
// Copies `from` (rows from the top) into the current window's framebuffer of `width` x `height`
// pixels, scaled smoothly where the sizes differ.
void copySceneTo(const PixelRect& from, int width, int height);
void deleteSceneFramebuffer();
