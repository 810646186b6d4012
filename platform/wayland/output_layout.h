// The virtual screen the scene covers: the outputs' layout as the compositor places them (logical
// positions and sizes), drawn at the pixel density of the densest output. Each output shows its
// rectangle of that one picture at its own pixels, so mixed scales share one camera.
#pragma once

#include <vector>

// An output as the compositor lays it out: logical position and size, and its pixels per logical
// pixel (2 at 200 %, 1.5 at 150 %).
struct OutputPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale = 1;

    bool operator==(const OutputPlace&) const = default;
};

// A rectangle of pixels, rows counted from the top.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

struct VirtualScreen {
    int width = 0; // pixels; 0: no output to show
    int height = 0;
    double scale = 1; // the picture's pixels per logical pixel
    int originX = 0;  // the layout's top-left corner, logical
    int originY = 0;
    // The output that lays out the overlays and drives the frames: the one at the layout's top-left
    // corner (where the overlays are drawn), else the first listed; -1 without outputs.
    int primary = -1;

    bool operator==(const VirtualScreen&) const = default;
};

// The virtual screen of these outputs (those of no size are left out).
VirtualScreen virtualScreenOf(const std::vector<OutputPlace>& outputs);
// Where `output` lies in the virtual screen's picture.
PixelRect pictureRect(const VirtualScreen& screen, const OutputPlace& output);
// The buffer's side in pixels for a logical side at `scale`.
int pixelsAtScale(int logical, double scale);
