/*
 * Turns sizes in font pixels into fractions of the window, so that positions given as fractions
 * give way to pixel minimums on small windows, and cuts texts into rows that fit.
 */
#include "saver/overlay/overlay_layout.h"

#include "saver/host/screen_info.h"
#include "saver/overlay/font.h"

#include <algorithm>

namespace {
double clientHeight() {
    return screenInfo.clientHeight > 0 ? screenInfo.clientHeight : 1;
}
} // namespace

double belowTopEdge(double fraction) {
    return std::max(fraction, kTopRowPixels * textScale() / clientHeight());
}

double rowStep() {
    // At text scale 1 the pixel minimum takes over below a height of 500: 240 pixels give 10 /
    // 240, about 0.042.
    return std::max(0.02, kMinRowPixels * textScale() / clientHeight());
}

// Widths are taken from the GL window, where the text is drawn, so that a label stays inside a
// window smaller than the screen (an embedded or multi-monitor window).
double rightAlignedX(size_t length) {
    const double width = screenInfo.clientWidth > 0 ? screenInfo.clientWidth : 1;
    return 1 - textPixelWidth(length) / width - 0.01;
}

bool labelsOnTopLine(int minuteOfHour) {
    return minuteOfHour % 15 == 0;
}

double labelLineY(int minuteOfHour) {
    if (labelsOnTopLine(minuteOfHour)) {
        return belowTopEdge(0.015);
    }
    return 1 - cellPixels() / clientHeight() - 0.004;
}

size_t rowCharacters(double left) {
    const double room = screenInfo.clientWidth * (1 - 2 * left) / (fontAdvance * textScale());
    return room >= 1 ? static_cast<size_t>(room) : 1;
}

TextRow nextRow(const char* text, size_t remaining, size_t maxChars) {
    // A row of at least one byte keeps forEachRow moving on, so its loop ends.
    maxChars = std::max<size_t>(maxChars, 1);
    if (remaining <= maxChars) {
        return {remaining, remaining};
    }
    // The search starts just past the longest row, as a space there still leaves maxChars bytes to
    // draw; it stops before 0, so a leading space never makes an empty row.
    for (size_t i = maxChars; i > 0; --i) {
        if (text[i] == ' ') {
            return {i, i + 1};
        }
    }
    return {maxChars, maxChars};
}

int rowCount(const char* text, size_t maxChars) {
    int rows = 0;
    forEachRow(text, maxChars, [&](const char*, size_t, int) { ++rows; });
    return rows;
}
