// The picture of the whole virtual screen: each frame is drawn once into it, then every output
// copies its rectangle of it into its own window. The picture is an EGL window surface of the
// context's own format on a surface that the compositor never sees (no role, never committed):
// a copy between two window surfaces of one format is a plain copy of rows, where a copy from a
// framebuffer object, stored the other way up, would be drawn pixel by pixel by a software
// renderer. A frame's pixels do not depend on how many outputs show it.
#pragma once

#include "platform/wayland/output_layout.h"

struct EglWindow;

// (A lone output that shows the whole picture at its own pixels is drawn into directly: no copy.)

// Makes (or remakes at a new size) the picture; the GL context must exist. False when the
// compositor's connection cannot give it a surface.
bool sizeSceneFramebuffer(int width, int height);
// The frame about to be drawn goes into the picture (and F5 reads it from there).
void drawIntoSceneFramebuffer();
// The frame about to be drawn goes into the current window, `width` x `height` pixels.
void drawIntoWindow(int width, int height);
// Makes `window` current for drawing, with the picture to read from, and copies `from` (rows
// from the top) into it, `width` x `height` pixels, scaled smoothly where the sizes differ.
void copySceneTo(const EglWindow& window, const PixelRect& from, int width, int height);
void deleteSceneFramebuffer();
