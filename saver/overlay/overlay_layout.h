// Where the readouts stand, in fractions of the GL window from the top left. On the usual screens
// the lines sit at fixed fractions; on small windows rows keep a legible pixel spacing and text
// wider than the window is broken into rows, so that nothing overlaps or leaves the window.
#pragma once

#include <cstddef>

// Font pixels from one text row to the next at least (screen pixels at text scale 1): capitals
// and descenders take 10 of the 16-pixel cell.
constexpr int kMinRowPixels = 10;

// A line's middle stands at least this many font pixels below the top edge: brackets and
// ascenders reach 5 above it.
constexpr int kTopRowPixels = 6;

// y of a line near the top edge at `fraction`, moved down where that would cut its glyphs.
double belowTopEdge(double fraction);
// Step between stacked rows: 0.02 of the height, or kMinRowPixels where that is less.
double rowStep();
// x of a text of `length` bytes ending 0.01 of the width before the right edge.
double rightAlignedX(size_t length);
// The labels' line: the bottom line, or the top line (0.015) in minutes 0, 15, 30 and 45.
double labelLineY(int minuteOfHour);
bool labelsOnTopLine(int minuteOfHour);
// Characters that fit between left margin `left` (a fraction) and the same margin on the right.
size_t rowCharacters(double left);

// One row of a text broken into rows of at most `maxChars` bytes: the whole rest when it fits,
// else up to the last space that fits (the space is dropped), else exactly `maxChars` bytes.
struct TextRow {
    size_t length; // bytes drawn
    size_t next;   // bytes consumed, including a dropped space
};
TextRow nextRow(const char* text, size_t remaining, size_t maxChars);
// Rows that a text takes; an empty text still takes one.
int rowCount(const char* text, size_t maxChars);
// Calls draw(row, length, index) for each row of `text`.
template <typename Draw> void forEachRow(const char* text, size_t maxChars, Draw draw) {
    size_t remaining = 0;
    while (text[remaining] != '\0') {
        ++remaining;
    }
    int index = 0;
    do {
        const TextRow row = nextRow(text, remaining, maxChars);
        draw(text, row.length, index++);
        text += row.next;
        remaining -= row.next;
    } while (remaining > 0);
}
