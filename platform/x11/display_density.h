// How dense the display is, as the desktop tells X clients: the resource Xft.dpi, which GNOME, KDE
// and Xfce set when they scale the desktop (192 at 200 %).
#pragma once

#include <X11/Xlib.h>

// Xft.dpi from the display's resource database (the RESOURCE_MANAGER property, as xrdb loads it);
// 96 when it is not set or not a number.
double xftDpi(Display* display);
