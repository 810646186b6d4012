// Where the saver draws, as the command line asks: the whole screen, a child of a given window, or
// straight into an XScreenSaver window. Filled in before any window is made.
#pragma once

#include "saver/host/command_line.h"

#include <X11/Xlib.h>

struct SaverTarget {
    SaverMode mode = SaverMode::FullScreen;
    int screen = 0;
    Window root = None;
    // The window drawn into or inside: the root window in full screen.
    Window window = None;
    int width = 0;
    int height = 0;
    bool viewable = true;
};

extern SaverTarget saverTarget;

// Checks the window the command names and records its screen and size; false when it names no
// window (the program then ends with status 255).
bool findSaverTarget(const SaverCommand& command);

// Full screen only: raises a saver window that is already up. True when there was one.
bool raiseRunningSaver();

// Reads the display into screenInfo: the client size (the target's), the primary monitor's size
// and the colour depth of the screen.
void readSaverDisplay();

// Title and class of the full-screen window, by which a second saver finds the first.
extern const char kSaverWindowTitle[];
extern const char kSaverWindowClass[];
