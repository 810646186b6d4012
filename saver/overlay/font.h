// The bitmap font: one display list per byte, each drawing its 16 x 16 cell of the font picture
// as a square and moving the pen on by the advance. Text is placed in screen fractions from the
// top left and snapped to whole pixels, so texels land exactly on pixels and stay crisp. On a dense
// display everything in pixels (squares, advance, line steps, widths) grows by the screen's text
// scale, and each texel covers a square of that many pixels a side.
#pragma once

#include "saver/camera/vec3.h"

#include <cstddef>

extern int fontAdvance;           // pen advance per character in pixels (8)
extern int fontListCount;         // 256
extern unsigned int fontListBase; // first of the 256 lists; 0 while there are none

void buildFontLists();
void deleteFontLists();

// x from the left edge, y from the top edge (the vertical middle of the line), in fractions of the
// GL window. Nothing is drawn while there is no font texture. Leaves GL_PROJECTION selected.
void drawText(double x, double y, const Color4& colour, const char* text);
// Centred horizontally in the GL window.
void drawCentred(double y, const Color4& colour, const char* text);
// Centred; split at the first space from the middle on into two lines when one line would be as
// wide as the primary screen or wider.
void drawCentredWrapped(double y, const Color4& colour, const char* text);
// Whether each line that drawCentredWrapped makes of `text` fits across the GL window.
bool centredWrappedFits(const char* text);

// The screen's text scale where the GL window has room for it: the window keeps at least the
// room of the smallest screen the layout is made for (320 x 240) per step of scale, so that a
// small window (a preview, an embedded window) on a dense display draws its text smaller rather
// than cut off. 1 at the least.
int textScale();
// Screen pixels a text of `length` bytes takes across, at the screen's text scale.
double textPixelWidth(size_t length);
// Screen pixels of a character square's side: 16 at text scale 1.
int cellPixels();
