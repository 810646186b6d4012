#include "platform/x11/primary_monitor.h"

#include <X11/extensions/Xrandr.h>

namespace {

bool crtcSize(Display* display, XRRScreenResources* resources, RRCrtc crtc, bool atOrigin,
              int& width, int& height) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
    if (info == nullptr) {
        return false;
    }
    const bool fits =
        info->width > 0 && info->height > 0 && (!atOrigin || (info->x == 0 && info->y == 0));
    if (fits) {
        width = static_cast<int>(info->width);
        height = static_cast<int>(info->height);
    }
    XRRFreeCrtcInfo(info);
    return fits;
}

bool randrPrimarySize(Display* display, Window root, int& width, int& height) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) {
        return false;
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) {
        return false;
    }
    bool found = false;
    if (const RROutput primary = XRRGetOutputPrimary(display, root); primary != None) {
        if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary)) {
            found = output->crtc != None &&
                    crtcSize(display, resources, output->crtc, false, width, height);
            XRRFreeOutputInfo(output);
        }
    }
    for (int i = 0; !found && i < resources->ncrtc; ++i) {
        found = crtcSize(display, resources, resources->crtcs[i], true, width, height);
    }
    XRRFreeScreenResources(resources);
    return found;
}

} // namespace

void primaryMonitorSize(Display* display, int screen, int& width, int& height) {
    if (!randrPrimarySize(display, RootWindow(display, screen), width, height)) {
        width = DisplayWidth(display, screen);
        height = DisplayHeight(display, screen);
    }
}
