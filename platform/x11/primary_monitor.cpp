/*
 * Looks for one active CRTC through RandR and hands it to a callback that copies out what it
 * needs. The primary output's CRTC is tried first, then those at the screen's origin. Size and
 * refresh rate share this search, so they describe the same monitor while the layout stays the
 * same. When it finds nothing, the size falls back to the whole screen and the rate stays 0.
 */
#include "platform/x11/primary_monitor.h"

#include <X11/extensions/Xrandr.h>

namespace {

// A CRTC that shows something (and, when asked, sits at the screen's top-left corner).
bool crtcFits(XRRCrtcInfo* info, bool atOrigin) {
    // A CRTC that is switched off has width and height 0.
    return info->width > 0 && info->height > 0 && (!atOrigin || (info->x == 0 && info->y == 0));
}

// Calls `use` with the primary monitor's CRTC; false when RandR names none.
template <typename Use> bool withPrimaryCrtc(Display* display, Window root, Use use) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) {
        return false;
    }
    // The Current variant returns what the server already knows; the plain call may probe the
    // outputs again, which can be slow.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) {
        return false;
    }
    auto tryCrtc = [&](RRCrtc crtc, bool atOrigin) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
        if (info == nullptr) {
            return false;
        }
        const bool fits = crtcFits(info, atOrigin);
        if (fits) {
            // `use` must copy what it wants to keep: the CRTC info is freed right after it, and
            // the resources at the end of the search.
            use(resources, info);
        }
        XRRFreeCrtcInfo(info);
        return fits;
    };
    bool found = false;
    if (const RROutput primary = XRRGetOutputPrimary(display, root); primary != None) {
        if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary)) {
            // The primary may sit anywhere on the screen, so its origin is not checked. An output
            // that is switched off has no CRTC, and the search goes on below.
            found = output->crtc != None && tryCrtc(output->crtc, false);
            XRRFreeOutputInfo(output);
        }
    }
    // Stops at the first fit, so `use` runs at most once.
    for (int i = 0; !found && i < resources->ncrtc; ++i) {
        found = tryCrtc(resources->crtcs[i], true);
    }
    XRRFreeScreenResources(resources);
    return found;
}

} // namespace

void primaryMonitorSize(Display* display, int screen, int& width, int& height) {
    const bool found = withPrimaryCrtc(display, RootWindow(display, screen),
                                       [&](XRRScreenResources*, XRRCrtcInfo* crtc) {
                                           width = static_cast<int>(crtc->width);
                                           height = static_cast<int>(crtc->height);
                                       });
    if (!found) {
        width = DisplayWidth(display, screen);
        height = DisplayHeight(display, screen);
    }
}

double primaryMonitorRefreshHz(Display* display, int screen) {
    double hz = 0;
    withPrimaryCrtc(display, RootWindow(display, screen),
                    [&](XRRScreenResources* resources, XRRCrtcInfo* crtc) {
                        for (int i = 0; i < resources->nmode; ++i) {
                            const XRRModeInfo& mode = resources->modes[i];
                            // Pixels per frame with the blanking included: 2200 x 1125 is 2475000,
                            // and a dot clock of 148500000 divided by that gives 60 Hz. A total of
                            // 0 is skipped, as it cannot be divided by.
                            const double dots = static_cast<double>(mode.hTotal) * mode.vTotal;
                            if (mode.id == crtc->mode && dots > 0) {
                                hz = static_cast<double>(mode.dotClock) / dots;
                            }
                        }
                    });
    return hz;
}
