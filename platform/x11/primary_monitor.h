// The primary monitor's size, which the overlays scale their text by, and its refresh rate,
// which frames are paced to.
#pragma once

#include <X11/Xlib.h>

// The size of the primary output (XRandR); without one, of the monitor at the screen's top-left
// corner; without RandR, of the whole screen.
void primaryMonitorSize(Display* display, int screen, int& width, int& height);

// The refresh rate of the same monitor's current mode in Hz; 0 when RandR does not tell it.
double primaryMonitorRefreshHz(Display* display, int screen);
