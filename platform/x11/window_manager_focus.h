// The window manager's idea of the keyboard focus, which under Xwayland decides whether keys reach
// the X server at all: the compositor sends them to Xwayland only while its window manager counts
// one of Xwayland's windows as focused, whatever the X server's own focus and grabs say. GNOME's
// window manager learns of a focus change from the focus events of the window, which it selects
// only once it has handled the window's mapping; a saver that takes the focus right after its
// window appeared can be quicker than that, and then no key reaches it.
#pragma once

#include <X11/Xlib.h>

// Whether the window manager's focus has to be confirmed: the server is Xwayland and its window
// manager names the active window on the root (_NET_ACTIVE_WINDOW in _NET_SUPPORTED).
bool focusNeedsWindowManager(Display* display);

// Whether the window manager names `window` as the active window.
bool windowManagerNamesActive(Display* display, Window window);

// Moves the X focus away and back to `window`, so that a window manager now watching it sees it
// arrive. Meant while this program holds the keyboard grab, which keeps the keys meanwhile.
void refocus(Display* display, Window window);
