/*
 * Counts XKB bell events by draining a private X connection; if the display or XKB cannot be had,
 * display_ stays null and take() returns 0.
 */
#include "tests/x11/bell_counter.h"

#include "tests/x11/x_session.h"

#include <X11/XKBlib.h>

BellCounter::BellCounter(const std::string& displayName) {
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        return;
    }
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    // All XKB events arrive under this one type, so comparing the type counts bells only while
    // nothing else is selected below.
    if (!XkbQueryExtension(display_, nullptr, &bellEvent_, nullptr, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(display_, False); // selected before anything the test does next can ring
}

BellCounter::~BellCounter() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

int BellCounter::take() {
    int count = 0;
    if (display_ == nullptr) {
        return count;
    }
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        count += event.type == bellEvent_ ? 1 : 0;
    }
    return count;
}

bool BellCounter::rings(int milliseconds) {
    // Each poll consumes what it counts, so a later take() does not see those bells.
    return eventually([this] { return take() > 0; }, milliseconds);
}
