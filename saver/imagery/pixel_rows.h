// Row helpers between a decoded picture and an OpenGL upload.
#pragma once

#include <cstddef>
#include <memory>

// A heap block of 8-bit samples owned by whoever holds it; null means "none".
using PixelBuffer = std::unique_ptr<unsigned char[]>;

// Reverses the order of `rows` rows of `rowBytes` bytes in place, so that a picture stored top row
// first becomes bottom row first, as OpenGL takes texture rows. False (nothing done) without
// pixels.
bool flipRows(unsigned char* pixels, size_t rowBytes, int rows);

// Copies rows of width x 3 bytes into a new zero-filled buffer whose rows are `stride` bytes,
// width x 3 rounded up to a multiple of 4 (OpenGL's default unpack alignment). None without
// pixels or when the buffer cannot be allocated.
PixelBuffer padRows(const unsigned char* pixels, int width, int height, int& stride);
