// What keeps the saver away beyond the desktop's own idle inhibitors, asked when the user has
// become idle: a locked screen, Plasma's inhibitions, another saver of Kestrova's already running.
#pragma once

#include "platform/idle/session_bus.h"

// The desktop's lock covers the screen: GNOME Shell's org.gnome.ScreenSaver, KDE's (and other
// lockers') org.freedesktop.ScreenSaver, through GetActive.
bool screenLocked(SessionBus& bus);

// Plasma keeps the inhibits that applications make through org.freedesktop.ScreenSaver (a video
// player, a browser playing a film) with PowerDevil's policy agent, as inhibitions of the screen's
// settings; KWin's idle protocols do not see them.
bool plasmaInhibitsScreenSaving(SessionBus& bus);

// MATE's screen saver runs the session's saver (and starts Kestrova itself when chosen there).
bool mateScreenSaverRuns(SessionBus& bus);

// A full-screen Kestrova on Wayland holds this instance lock while it runs.
bool kestrovaSaverRunning();
