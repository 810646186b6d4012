// The scene's GL context: desktop OpenGL through EGL on the Wayland platform, and a window surface
// on each output's layer surface. The context outlives the windows: outputs come and go, and the
// scene, drawn offscreen, needs none of them to exist.
#pragma once

#include <EGL/egl.h>
#include <wayland-client.h>

struct EglWindow {
    struct wl_egl_window* window = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    int width = 0; // pixels
    int height = 0;
};

// Makes the EGL display and the context, current without a window; a failing step ends the
// program through checkApi.
void createEglContext(wl_display* display);
// Gives `surface` a window of this size, or resizes the one it has (from the next swap on).
void sizeEglWindow(EglWindow& window, wl_surface* surface, int width, int height);
// Makes the context draw into the window (and read from it).
void drawIntoEglWindow(const EglWindow& window);
// Makes the context draw into `window` and read from `source`.
void drawIntoEglWindowFrom(const EglWindow& window, const EglWindow& source);
// Shows what was drawn into the window. False when the compositor's connection is broken.
bool swapEglWindow(const EglWindow& window);
// Before its surface goes; the context stays current, without a window if it was this one's.
void destroyEglWindow(EglWindow& window);
bool eglContextCurrent();
// After hostGlWindowDestroying and once every window is destroyed: releases and deletes the
// context and the display.
void releaseEglContext();
