/*
 * Reads and changes the DPMS timeouts through a replaceable table of calls, and asks the X server
 * directly whether the monitor sleeps. The query functions count a mode as active only while DPMS
 * is enabled; the setters work on the timeouts even while it is disabled. Each setter reads all
 * three timeouts first, because the request that writes them takes all three at once, and passes
 * the other mode's values back unchanged.
 */
#include "platform/x11/dpms_power.h"

#include "platform/platform.h"
#include "platform/x11/x11_display.h"

#include <X11/Xmd.h>
#include <X11/extensions/dpms.h>

namespace {

bool realInfo(Display* display, bool& enabled) {
    int eventBase = 0;
    int errorBase = 0;
    // A server can have the extension while its display cannot do DPMS, so both are asked.
    if (display == nullptr || !DPMSQueryExtension(display, &eventBase, &errorBase) ||
        !DPMSCapable(display)) {
        return false;
    }
    CARD16 level = 0;
    BOOL on = False;
    if (!DPMSInfo(display, &level, &on)) {
        return false;
    }
    enabled = on != False;
    return true;
}

bool realGetTimeouts(Display* display, uint16_t& standby, uint16_t& suspend, uint16_t& off) {
    CARD16 a = 0;
    CARD16 b = 0;
    CARD16 c = 0;
    if (!DPMSGetTimeouts(display, &a, &b, &c)) {
        return false;
    }
    standby = a;
    suspend = b;
    off = c;
    return true;
}

void realSetTimeouts(Display* display, uint16_t standby, uint16_t suspend, uint16_t off) {
    DPMSSetTimeouts(display, standby, suspend, off);
    // The request has no reply to wait for, so without the flush it could stay in Xlib's buffer.
    XFlush(display);
}

DpmsCalls dpms = {realInfo, realGetTimeouts, realSetTimeouts};

struct Timeouts {
    uint16_t standby = 0;
    uint16_t suspend = 0;
    uint16_t off = 0;
};

// The timeouts of the modes switched off, to be given back.
Timeouts saved;

bool readTimeouts(Timeouts& now) {
    bool enabled = false;
    return dpms.info(x11Display, enabled) && enabled &&
           dpms.getTimeouts(x11Display, now.standby, now.suspend, now.off);
}

// Unlike readTimeouts, accepts a display whose DPMS is disabled: its timeouts can still be
// changed.
bool readCurrentTimeouts(Timeouts& now) {
    bool enabled = false;
    return dpms.info(x11Display, enabled) &&
           dpms.getTimeouts(x11Display, now.standby, now.suspend, now.off);
}

} // namespace

void useDpmsCalls(const DpmsCalls& calls) {
    dpms = calls;
    // Values saved through the previous calls must not be restored through the new ones.
    saved = {};
}

void useRealDpmsCalls() {
    useDpmsCalls({realInfo, realGetTimeouts, realSetTimeouts});
}

bool platformPowerOffActive() {
    Timeouts now;
    return readTimeouts(now) && now.off != 0;
}

bool platformLowPowerActive() {
    Timeouts now;
    return readTimeouts(now) && (now.standby != 0 || now.suspend != 0);
}

void platformSetPowerOffActive(bool active) {
    Timeouts now;
    if (!readCurrentTimeouts(now)) {
        return;
    }
    // With timeouts 600, 900, 1200, switching off saves 1200 and sets 600, 900, 0; switching on
    // then puts 1200 back. With nothing saved, switching on changes nothing.
    if (!active) {
        saved.off = now.off;
        dpms.setTimeouts(x11Display, now.standby, now.suspend, 0);
    } else if (saved.off != 0) {
        dpms.setTimeouts(x11Display, now.standby, now.suspend, saved.off);
        saved.off = 0;
    }
}

void platformSetLowPowerActive(bool active) {
    Timeouts now;
    if (!readCurrentTimeouts(now)) {
        return;
    }
    if (!active) {
        saved.standby = now.standby;
        saved.suspend = now.suspend;
        dpms.setTimeouts(x11Display, 0, 0, now.off);
    } else if (saved.standby != 0 || saved.suspend != 0) {
        dpms.setTimeouts(x11Display, saved.standby, saved.suspend, now.off);
        // Cleared once given back, so a second switch-on does not overwrite timeouts set since.
        saved.standby = saved.suspend = 0;
    }
}

bool monitorAsleep(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    return display != nullptr && DPMSQueryExtension(display, &eventBase, &errorBase) &&
           DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn;
}
