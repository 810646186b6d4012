/*
 * Reads the displayed pointer through XFixes into a PointerImage that owns its pixels, so that
 * tests can compare images or count the visible pixels.
 */
#include "tests/x11/pointer_image.h"

#include <X11/extensions/Xfixes.h>

int PointerImage::opaquePixels() const {
    int count = 0;
    for (const unsigned long argb : pixels) {
        // The top byte of an ARGB value is alpha; partly transparent pixels count too.
        count += (argb >> 24) != 0 ? 1 : 0;
    }
    return count;
}

bool canReadPointer(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        return false;
    }
    int major = 2;
    int minor = 0;
    return XFixesQueryVersion(display, &major, &minor) != 0;
}

PointerImage shownPointer(Display* display) {
    PointerImage image;
    if (XFixesCursorImage* shown = XFixesGetCursorImage(display)) {
        image.width = shown->width;
        image.height = shown->height;
        // Copied before XFree, which releases the pixels together with the structure.
        image.pixels.assign(shown->pixels, shown->pixels + shown->width * shown->height);
        XFree(shown);
    }
    return image;
}
