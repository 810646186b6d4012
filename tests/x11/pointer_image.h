// The pointer as the X server shows it at the moment (XFixes), for tests that check which pointer
// a program sets over a part of its window.
#pragma once

#include <X11/Xlib.h>

#include <vector>

struct PointerImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels; // ARGB

    bool operator==(const PointerImage& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    int opaquePixels() const;
};

// False when the server has no XFixes.
bool canReadPointer(Display* display);
// Empty (0 wide) when it cannot be read.
PointerImage shownPointer(Display* display);
