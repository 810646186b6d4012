// The channel label read off a captured screen, for the text scale tests on X11 and under Wine:
// while the connection log runs, the scene is black and the label stands alone on the bottom line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LabelCrop {
    int left = 0;
    int top = 0;
    int width = 0; // 0: no label found
    int height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// The box of the glyphs' bright pixels in the bottom eleventh of a `width` x `height` screen
// (a hardware note's second line reaches down to just above it on small screens), with every
// pixel in that box; `pixel(x, y)` gives 0xRRGGBB.
LabelCrop channelLabel(int width, int height, const std::function<uint32_t(int, int)>& pixel);
uint64_t checksum(const LabelCrop& crop);
// Pixels of `scaled` that are not the pixel of `original` under them when each pixel of
// `original` is made a 2 x 2 square; -1 when `scaled` is not twice as wide and tall.
int pixelsNotDoubled(const LabelCrop& scaled, const LabelCrop& original);

// The labels move to the top line in minutes 0, 15, 30 and 45 of the local time: a saver run in
// this time zone ("TZ=..."), a few minutes off UTC, is 7 minutes past a quarter now, so that the
// channel label stands on the bottom line for the next seven minutes.
std::string zoneAwayFromQuarterHours();
