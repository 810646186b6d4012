// The scene's GL context: desktop OpenGL through EGL on the Wayland platform, drawing into the
// scene's layer surface. The context outlives the surface, so the scene can move to another output
// without its start-up running again.
#pragma once

#include <wayland-client.h>

// Makes the EGL display and the context; a failing step ends the program through checkApi.
void createEglContext(wl_display* display);
// Makes the context draw into `surface` at this size (and current): a new window surface when the
// surface is new, else a resize.
void drawInto(wl_surface* surface, int width, int height);
// Lets go of the surface drawn into; the context stays current without one.
void stopDrawing();
wl_surface* drawnSurface();
// Shows the frame drawn. False when the compositor's connection is broken.
bool swapEglBuffers();
bool eglContextCurrent();
// After hostGlWindowDestroying: releases and deletes the context and the display.
void releaseEglContext();
