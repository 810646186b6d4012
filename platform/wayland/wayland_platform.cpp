// Platform operations of the Wayland host. A client has no bell, no say over monitor power (the
// compositor and its idle tool own that) and no dialog of its own before its surface exists:
// messages go to standard error.
#include "platform/platform.h"
#include "platform/wayland/wayland_saver_loop.h"

#include <cstdio>

void platformBeep(BeepKind) {}

void platformShowMessage(const char* caption, const char* text, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void platformRequestClose() {
    requestWaylandSaverClose();
}

// As on X11: the family on which F1 and F open the configuration before the saver closes.
int platformVersionClass() {
    return 4;
}

// The swap never waits on Wayland (the frame callbacks pace the frames), so there is nothing to
// switch off.
void platformDisableVsync() {}

bool platformPowerOffActive() {
    return false;
}
void platformSetPowerOffActive(bool) {}
bool platformLowPowerActive() {
    return false;
}
void platformSetLowPowerActive(bool) {}
