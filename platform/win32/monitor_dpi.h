// The density of the monitor a window is on, for the text scale. With the program's manifest
// the process is aware of each monitor's scale, so this is the monitor's own DPI.
#pragma once

#include <windows.h>

// Dots per inch of the monitor that holds most of `window`: GetDpiForWindow (Windows 10 1607 on),
// else GetDpiForMonitor (8.1 on), else the screen device's LOGPIXELSX (the system's DPI). Both
// newer calls are looked up at run time, so that the program still starts on older systems.
unsigned monitorDpi(HWND window);
