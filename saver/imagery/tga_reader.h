// Reads an uncompressed true-colour TGA image resource into RGB or RGBA pixels.
#pragma once

#include "saver/imagery/pixel_rows.h"

#include <cstddef>

struct TgaImage {
    PixelBuffer pixels; // width x height x bytesPerPixel, rows in stored order
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0; // 4 (RGBA) for a 32-bit image, otherwise 3 (RGB)
};

constexpr size_t kTgaHeaderBytes = 18;

// Only width, height and pixel depth are read from the header: the image is taken to be
// uncompressed with no ID and no colour map, its pixels right after the header, stored blue,
// green, red (, alpha) and handed back red first. False, with `image` left empty, for an empty
// image or when the header promises more pixels than the bytes hold.
bool readTga(const unsigned char* data, size_t size, TgaImage& image);
