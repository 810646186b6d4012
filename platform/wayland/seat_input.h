// The seat's keyboard and pointer turned into the host's input events. The compositor gives
// pointer positions in the coordinates of the surface under the pointer, one surface per output,
// and no position between outputs: the saver follows the pointer's travel instead, measured from
// where it was first seen (the saver's position (0, 0)), and carried on across each surface it
// enters.
#pragma once

#include <wayland-client.h>

// Listens to the seat's keyboard and pointer as the seat offers them.
void watchSeat(wl_seat* seat);
// After each batch of events: reports a loss of keyboard focus that the batch did not take back
// (another program took the keyboard; not the last keyboard being unplugged). `sceneSurface` is
// the surface that holds the focus while the saver runs.
void reportFocusLoss(wl_surface* sceneSurface);
void releaseSeat();
