// Platform operations of the offscreen build: there is no screen, speaker or monitor to manage.
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"

#include <cstdio>

namespace {
bool closeRequested = false;
bool powerOff = false;
bool lowPower = false;
} // namespace

void platformBeep(BeepKind) {}

void platformShowMessage(const char* caption, const char* text, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void platformRequestClose() {
    closeRequested = true;
}

bool headlessCloseRequested() {
    return closeRequested;
}

void platformDisableVsync() {} // nothing is shown, so nothing waits for a retrace

bool platformPowerOffActive() {
    return powerOff;
}
void platformSetPowerOffActive(bool active) {
    powerOff = active;
}
bool platformLowPowerActive() {
    return lowPower;
}
void platformSetLowPowerActive(bool active) {
    lowPower = active;
}

int platformVersionClass() {
    return 7;
}
