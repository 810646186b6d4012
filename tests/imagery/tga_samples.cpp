/*
 * Builds a TGA header and appends the pixel bytes without comparing the two, so a test can make
 * them disagree.
 */
#include "tests/imagery/tga_samples.h"

#include <cstddef>

std::vector<uint8_t> tgaFile(int width, int height, int depth, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes(18 + pixels.size(), 0);
    bytes[2] = 2; // uncompressed true colour
    // Low byte first: 300 is stored as 44, 1.
    bytes[12] = static_cast<uint8_t>(width);
    bytes[13] = static_cast<uint8_t>(width >> 8);
    bytes[14] = static_cast<uint8_t>(height);
    bytes[15] = static_cast<uint8_t>(height >> 8);
    bytes[16] = static_cast<uint8_t>(depth);
    for (size_t i = 0; i < pixels.size(); ++i) {
        bytes[18 + i] = pixels[i];
    }
    return bytes;
}
