#include "platform/wayland/wayland_display.h"

#include "platform/wayland/output_surfaces.h"
#include "saver/host/run_switches.h"
#include "saver/host/screen_info.h"

VirtualScreen currentVirtualScreen() {
    std::vector<OutputPlace> places;
    for (const OutputSurface* o : outputSurfaces()) {
        places.push_back(o->place());
    }
    return virtualScreenOf(places);
}

void sizeScreenInfoFor(const VirtualScreen& screen, const OutputPlace& primary) {
    const PixelRect rect = pictureRect(screen, primary);
    screenInfo.screenWidth = rect.width;
    screenInfo.screenHeight = rect.height;
}

void readWaylandDisplay() {
    const VirtualScreen screen = currentVirtualScreen();
    screenInfo.clientWidth = screen.width;
    screenInfo.clientHeight = screen.height;
    sizeScreenInfoFor(screen, outputSurfaces()[static_cast<size_t>(screen.primary)]->place());
    screenInfo.colourBits = 24;
    // The picture is drawn at the densest output's pixels: text grows with it, as the X11 host's
    // grows with Xft.dpi (a scale of 2 is 192 DPI).
    screenInfo.textScale =
        textScaleSwitch > 0 ? textScaleSwitch : textScaleForDpi(96.0 * screen.scale);
}
