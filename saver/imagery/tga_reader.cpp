/*
 * Checks the header's sizes against the bytes given, then copies the pixels into a buffer of its
 * own and swaps red and blue there.
 */
#include "saver/imagery/tga_reader.h"

#include <cstring>
#include <new>

namespace {
// Low byte first: the bytes 0 and 2 make 512.
int word(const unsigned char* p) {
    return p[0] | p[1] << 8;
}
} // namespace

bool readTga(const unsigned char* data, size_t size, TgaImage& image) {
    image = TgaImage();
    if (data == nullptr || size < kTgaHeaderBytes) {
        return false;
    }
    const int width = word(data + 12);
    const int height = word(data + 14);
    const int bpp = data[16] == 32 ? 4 : 3;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * bpp;
    // The subtraction cannot wrap below zero, since shorter data was turned away above; a 2 x 2
    // image at 3 bytes a pixel needs 30 in all.
    if (bytes == 0 || bytes > size - kTgaHeaderBytes) {
        return false;
    }
    PixelBuffer pixels(new (std::nothrow) unsigned char[bytes]);
    if (!pixels) {
        return false;
    }
    std::memcpy(pixels.get(), data + kTgaHeaderBytes, bytes);
    for (size_t i = 0; i < bytes; i += bpp) {
        const unsigned char blue = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = blue;
    }
    image.pixels = std::move(pixels);
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bpp;
    return true;
}
