// The saver's one connection to the X server, and how X errors are taken: recorded, never fatal,
// never printed.
#pragma once

#include <X11/Xlib.h>

extern Display* x11Display;

// Installs the error handlers; call before the first request. An X error is stored as the last
// error (platformLastError); losing the server ends the process with status 1.
void installX11ErrorHandlers();

// A window whose disappearance ends the saver: an X error naming it means it has gone.
void watchWindowForLoss(Window window);
bool watchedWindowLost();

// Sends every request so far and waits until the server has answered them; returns the code of
// the first X error since the previous call (0 when there was none).
unsigned char syncAndTakeError();
