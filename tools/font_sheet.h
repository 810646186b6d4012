// The saver's font picture: 16 x 16 cells of 16 x 16 pixels, one per code page 1252 character,
// white glyphs on black, each glyph about 8 pixels wide in the middle of its cell.
#pragma once

#include "tools/image.h"
#include "tools/pcf_font.h"

#include <cstdint>

// The Unicode code point of a code page 1252 byte; 0 for the five codes the page leaves unassigned.
uint32_t codePage1252ToUnicode(uint8_t code);

// Draws the 256 cells from an 8-pixel-wide fixed face. Tab, line feed, carriage return, space and
// no-break space stay empty; control codes, unassigned codes and glyphs the face lacks get a
// hollow box.
Image makeFontSheet(const PcfFont& face);

// Draws one glyph of the face with its baseline under pixel row `baselineRow`, starting at column
// `left`, scaled by `scale` in both directions, in the given colour (added to what is there).
void drawGlyph(Image& image, const PcfGlyph& glyph, int left, int baselineRow, int scale,
               const uint8_t colour[3]);
