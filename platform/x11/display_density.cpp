/*
 * Looks up one resource in the string the X server holds, through a temporary Xrm database; each
 * step that yields nothing falls back to 96.
 */
#include "platform/x11/display_density.h"

#include <X11/Xresource.h>

#include <cstdlib>

namespace {
constexpr double kUnscaledDpi = 96;
} // namespace

double xftDpi(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) {
        return kUnscaledDpi;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) {
        return kUnscaledDpi;
    }
    double dpi = kUnscaledDpi;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        char* end = nullptr;
        const double read = std::strtod(value.addr, &end);
        // strtod leaves end at the start when it finds no number: "abc" keeps 96, "192" gives 192.
        if (end != value.addr) {
            dpi = read;
        }
    }
    // value.addr points into the database, so the number is parsed before this.
    XrmDestroyDatabase(database);
    return dpi;
}
