// Encoders for the three file formats the saver embeds. Each returns the file's bytes; the same
// picture always gives the same bytes.
#pragma once

#include "tools/image.h"

#include <cstdint>
#include <string>
#include <vector>

// Baseline JPEG through libjpeg. `fullChroma` keeps colour at full resolution (no subsampling).
std::vector<uint8_t> encodeJpeg(const Image& rgb, int quality, bool fullChroma);
// Uncompressed true-colour TGA, 24 bits from RGB or 32 bits from RGBA, bottom row first.
std::vector<uint8_t> encodeTga(const Image& image);
// Uncompressed 24-bit Windows bitmap, bottom row first.
std::vector<uint8_t> encodeBmp(const Image& rgb);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
