// The bitmap font: one display list per byte, each drawing its 16 x 16 cell of the font picture
// as a square and moving the pen on by the advance. Text is placed in screen fractions from the
// top left and snapped to whole pixels, so texels land exactly on pixels and stay crisp.
#pragma once

#include "saver/camera/vec3.h"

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
