/*
 * Draws a sheet of 256 character cells from a bitmap face. makeFontSheet turns each byte into a
 * cell position and a code point, then leaves the cell black, draws a box, or passes the face's
 * glyph to drawGlyph. Glyph pixels go through addLight, which clips at the picture's edges, while
 * the box writes its pixels directly and needs a cell that lies wholly inside.
 */
#include "tools/font_sheet.h"

namespace {

constexpr int kCell = 16;
constexpr int kGlyphLeft = 4; // first column of an 8-pixel glyph centred in its cell
constexpr int kBaseline = 11; // last cell row above the baseline: descenders use rows 12 and 13

// Code points of 0x80..0x9F; 0 marks the unassigned codes.
constexpr uint32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isEmptyCell(uint8_t code) {
    return code == 9 || code == 10 || code == 13 || code == 32 || code == 0xA0;
}

bool isControl(uint8_t code) {
    return code < 32 || code == 0x7F;
}

void drawHollowBox(Image& image, int cellX, int cellY) {
    // The box covers columns 4 to 10 and rows 3 to 11 of the cell, so it stands on the same
    // baseline as the glyphs.
    const int left = cellX + kGlyphLeft;
    const int right = left + 6;
    const int top = cellY + 3;
    const int bottom = cellY + kBaseline;
    for (int x = left; x <= right; ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (x == left || x == right || y == top || y == bottom) {
                uint8_t* p = image.at(x, y);
                p[0] = p[1] = p[2] = 255;
            }
        }
    }
}

} // namespace

uint32_t codePage1252ToUnicode(uint8_t code) {
    // Only this range differs from Unicode: 0x80 becomes 0x20AC, 0x81 becomes 0, and 0xE9 stays
    // 0xE9.
    if (code >= 0x80 && code < 0xA0) {
        return kHighControls[code - 0x80];
    }
    return code;
}

void drawGlyph(Image& image, const PcfGlyph& glyph, int left, int baselineRow, int scale,
               const uint8_t colour[3]) {
    // The lowest row above the baseline has to end on `baselineRow`: with row 11, ascent 9 and
    // scale 1 the top is 3, and rows 3 to 11 are filled.
    const int top = baselineRow + 1 - glyph.ascent * scale;
    for (int gy = 0; gy < glyph.inkHeight(); ++gy) {
        for (int gx = 0; gx < glyph.inkWidth(); ++gx) {
            if (!glyph.pixel(gx, gy)) {
                continue;
            }
            for (int sy = 0; sy < scale; ++sy) {
                for (int sx = 0; sx < scale; ++sx) {
                    const int x = left + (glyph.leftBearing + gx) * scale + sx;
                    const int y = top + gy * scale + sy;
                    addLight(image, x, y, colour[0], colour[1], colour[2]);
                }
            }
        }
    }
}

Image makeFontSheet(const PcfFont& face) {
    Image sheet(kCell * 16, kCell * 16, 3);
    const uint8_t white[3] = {255, 255, 255};
    for (int code = 0; code < 256; ++code) {
        const int cellX = code % 16 * kCell;
        const int cellY = code / 16 * kCell;
        const auto byte = static_cast<uint8_t>(code);
        // Must come before the control test, which also matches 9, 10 and 13 and would give them a
        // box.
        if (isEmptyCell(byte)) {
            continue;
        }
        const uint32_t codePoint = codePage1252ToUnicode(byte);
        // Control codes translate to themselves, not to 0, so they need their own test to get a
        // box even if the face has a glyph for them.
        const PcfGlyph* glyph = isControl(byte) || codePoint == 0 ? nullptr : face.glyph(codePoint);
        if (glyph == nullptr) {
            drawHollowBox(sheet, cellX, cellY);
            continue;
        }
        drawGlyph(sheet, *glyph, cellX + kGlyphLeft, cellY + kBaseline, 1, white);
    }
    return sheet;
}
