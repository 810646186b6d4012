/*
 * Prepares tightly packed rows for OpenGL: one function reverses their order in place, the other
 * copies them into a buffer with aligned rows.
 */
#include "saver/imagery/pixel_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

bool flipRows(unsigned char* pixels, size_t rowBytes, int rows) {
    // A failed decode arrives here as null, so uploadJpegTexture needs only one test for both
    // steps.
    if (pixels == nullptr) {
        return false;
    }
    for (int i = 0; i < rows / 2; ++i) { // the middle row of an odd count stays put
        unsigned char* top = pixels + static_cast<size_t>(i) * rowBytes;
        unsigned char* bottom = pixels + static_cast<size_t>(rows - 1 - i) * rowBytes;
        std::swap_ranges(top, top + rowBytes, bottom);
    }
    return true;
}

PixelBuffer padRows(const unsigned char* pixels, int width, int height, int& stride) {
    if (pixels == nullptr || width < 0 || height < 0) {
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // Rounds up to whole 32-bit words: width 5 has 15 bytes, 151 / 32 gives 4 words, so 16 bytes.
    const size_t padded = (rowBytes * 8 + 31) / 32 * 4;
    PixelBuffer out(new (std::nothrow) unsigned char[padded * static_cast<size_t>(height)]());
    if (!out) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(out.get() + static_cast<size_t>(y) * padded,
                    pixels + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    stride = static_cast<int>(padded);
    return out;
}
