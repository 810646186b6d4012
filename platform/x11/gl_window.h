// The window that holds the GL context: made over the target (full screen), as a child of it
// (preview, embedded), or the target itself when its visual can take a GL context (XScreenSaver).
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

struct GlWindow {
    Window window = None;
    bool ownsWindow = false;
    Colormap colormap = None;
    Cursor blankCursor = None;
    GLXContext context = nullptr;
    int width = 0;
    int height = 0;
};

extern GlWindow glWindow;

// Makes the window and the context, makes it current, reports hostGlWindowCreated and
// hostGlWindowSized, and maps the window. A failing step ends the program through checkApi.
void createSaverGlWindow();

// Full screen: takes the keyboard focus and tries to grab keyboard and pointer; false while a
// grab is still missing (another program holds one), so that the caller can try again.
bool takeFullScreenInput();
// Whether this program holds the keyboard grab: the keys come to the saver whoever has the focus.
bool holdsKeyboardGrab();

// After hostGlWindowDestroying: releases and deletes the context.
void releaseGlContext();
// Lets go of the grabs and destroys what this program made.
void destroySaverGlWindow();
