// Another X11 session: the SYNC extension's IDLETIME counter (milliseconds since the last input,
// reset by XResetScreenSaver as well, which is how players and `xdg-screensaver reset` keep a
// saver away) with two alarms: one as it rises past the idle time, one as input takes it back.
#pragma once

#include "platform/idle/idle_source.h"

#include <X11/Xlib.h>
#include <memory>

// Null when the display cannot be opened or has no SYNC IDLETIME counter; `opened` says whether
// the display could be opened.
std::unique_ptr<IdleSource> connectX11SyncIdle(bool& opened);

// Whether XScreenSaver's daemon runs on `display`: it marks a window of its own with
// _SCREENSAVER_VERSION (the root window, or a child of it).
bool xscreensaverRuns(Display* display);
// The same on the display DISPLAY names; false when it cannot be opened.
bool xscreensaverRunsOnDisplay();
