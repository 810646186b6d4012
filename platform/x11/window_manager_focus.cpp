/*
 * Answers two questions from what the X server publishes, whether the window manager's focus
 * matters here and whether it names a given window, and can make the focus arrive anew. Both
 * questions go through readRootList, which calls its visitor only when the property has the wanted
 * type and 32-bit items, so a missing property leaves the caller's answer at false. Nothing is
 * kept between calls.
 */
#include "platform/x11/window_manager_focus.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace {

// The root window's property `name` as a list of 32-bit values of `type`.
template <typename Use> void readRootList(Display* display, const char* name, Atom type, Use use) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    // The length 1024 counts 32-bit units, so at most 1024 items are seen; a longer list is cut
    // there and `remaining` is not followed up.
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, type,
                           &actualType, &format, &count, &remaining, &data) == Success &&
        data != nullptr && actualType == type && format == 32) {
        use(reinterpret_cast<const unsigned long*>(data),
            count); // Xlib keeps 32-bit items in longs
    }
    // Xlib can hand back a buffer even when the type did not match, so it is freed outside the
    // test above. The visitor must not keep the pointer.
    if (data != nullptr) {
        XFree(data);
    }
}

// Xwayland names its outputs XWAYLAND0, XWAYLAND1...; before version 23 it has no extension of
// its own to tell it by.
bool isXwayland(Display* display) {
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return false;
    }
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        // Eight characters cover the prefix without the number, so XWAYLAND0 and XWAYLAND12 both
        // match.
        found = output != nullptr && std::strncmp(output->name, "XWAYLAND", 8) == 0;
        if (output != nullptr) {
            XRRFreeOutputInfo(output);
        }
    }
    XRRFreeScreenResources(resources);
    return found;
}

} // namespace

bool focusNeedsWindowManager(Display* display) {
    if (!isXwayland(display)) {
        return false;
    }
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    bool named = false;
    readRootList(display, "_NET_SUPPORTED", XA_ATOM,
                 [&](const unsigned long* atoms, unsigned long count) {
                     for (unsigned long i = 0; i < count; ++i) {
                         named = named || atoms[i] == activeWindow;
                     }
                 });
    return named;
}

bool windowManagerNamesActive(Display* display, Window window) {
    bool named = false;
    readRootList(display, "_NET_ACTIVE_WINDOW", XA_WINDOW,
                 [&](const unsigned long* windows, unsigned long count) {
                     // A property holding None matches no real window, so the answer stays false.
                     named = count == 1 && windows[0] == window;
                 });
    return named;
}

void refocus(Display* display, Window window) {
    // Setting the focus to the window that already has it produces no focus events, hence the
    // detour through PointerRoot.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
}
