/*
 * Joins the outputs' logical rectangles into one bounding box, sizes it in pixels at the largest
 * scale among them, and finds each output's part of that picture. pictureRect relies on the origin
 * and scale that virtualScreenOf computed from the same layout.
 */
#include "platform/wayland/output_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool shown(const OutputPlace& o) {
    return o.width > 0 && o.height > 0;
}

// Edges are rounded, not sizes, so that outputs side by side meet without a gap or an overlap.
int edge(int logical, int origin, double scale) {
    return static_cast<int>(std::lround((logical - origin) * scale));
}

} // namespace

int pixelsAtScale(int logical, double scale) {
    return static_cast<int>(std::lround(logical * scale));
}

VirtualScreen virtualScreenOf(const std::vector<OutputPlace>& outputs) {
    VirtualScreen screen;
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
    for (const OutputPlace& o : outputs) {
        if (!shown(o)) {
            continue;
        }
        left = std::min(left, o.x);
        top = std::min(top, o.y);
        right = std::max(right, o.x + o.width);
        bottom = std::max(bottom, o.y + o.height);
        // The first shown output replaces the default scale of 1, which would otherwise act as a
        // lower limit.
        screen.scale = screen.primary < 0 ? o.scale : std::max(screen.scale, o.scale);
        if (screen.primary < 0) {
            screen.primary = static_cast<int>(&o - outputs.data());
        }
    }
    if (screen.primary < 0) {
        return VirtualScreen{};
    }
    screen.originX = left;
    screen.originY = top;
    screen.width = edge(right, left, screen.scale);
    screen.height = edge(bottom, top, screen.scale);
    // The corner of the bounding box can be empty, as in a staggered layout; the first shown
    // output then stays primary.
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (shown(outputs[i]) && outputs[i].x == left && outputs[i].y == top) {
            screen.primary = static_cast<int>(i);
            break;
        }
    }
    return screen;
}

PixelRect pictureRect(const VirtualScreen& screen, const OutputPlace& output) {
    const int left = edge(output.x, screen.originX, screen.scale);
    const int top = edge(output.y, screen.originY, screen.scale);
    // At scale 1.5, two outputs 1281 wide at x 0 and 1281 have edges at 0, 1922 and 3843, so their
    // widths are 1922 and 1921.
    return {left, top, edge(output.x + output.width, screen.originX, screen.scale) - left,
            edge(output.y + output.height, screen.originY, screen.scale) - top};
}
