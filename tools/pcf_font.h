// Reads an X11 bitmap font in the portable compiled format (.pcf, optionally gzip-compressed):
// just enough to look up a glyph's pixels and metrics by Unicode code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PcfGlyph {
    int leftBearing = 0;
    int rightBearing = 0;
    int width = 0; // advance
    int ascent = 0;
    int descent = 0;
    // (rightBearing - leftBearing) x (ascent + descent) pixels, top row first, 1 = ink.
    std::vector<uint8_t> ink;

    int inkWidth() const { return rightBearing - leftBearing; }
    int inkHeight() const { return ascent + descent; }
    bool pixel(int x, int y) const { return ink[static_cast<size_t>(y) * inkWidth() + x] != 0; }
};

class PcfFont {
  public:
    // False with a message in `error` when the file cannot be read or is not a usable font.
    bool load(const std::string& path, std::string& error);
    // Null when the font has no glyph for the code point.
    const PcfGlyph* glyph(uint32_t codePoint) const;
    int fontAscent() const { return fontAscent_; }
    int fontDescent() const { return fontDescent_; }

  private:
    std::map<uint32_t, PcfGlyph> glyphs_;
    int fontAscent_ = 0;
    int fontDescent_ = 0;
};
