// Monitor power saving on X: the DPMS extension's standby, suspend and off timeouts. Power-off is
// active while DPMS is enabled with an off timeout; low power while it is enabled with a standby
// or suspend timeout. Switching a mode off sets its timeouts to 0 and keeps the old values, which
// switching it back on restores. A display without DPMS has neither mode active.
#pragma once

#include <cstdint>

// Xlib's display type, named without the header's macros.
typedef struct _XDisplay Display;

// The three DPMS requests the power functions are built on; replaceable so that the logic can be
// tested on servers that have no DPMS.
struct DpmsCalls {
    // DPMSInfo: false when the display has no DPMS.
    bool (*info)(Display* display, bool& enabled);
    bool (*getTimeouts)(Display* display, uint16_t& standby, uint16_t& suspend, uint16_t& off);
    void (*setTimeouts)(Display* display, uint16_t standby, uint16_t suspend, uint16_t off);
};

void useDpmsCalls(const DpmsCalls& calls);
void useRealDpmsCalls();

// True while the monitor is in a DPMS power-saving level (standby, suspend or off); a display
// without DPMS is never asleep. The saver draws nothing then.
bool monitorAsleep(Display* display);
