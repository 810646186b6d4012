// Decodes a JPEG picture held in memory (an image resource) with libjpeg.
#pragma once

#include "saver/imagery/pixel_rows.h"

#include <cstddef>

// Largest picture decoded, in pixels: far above any resource, low enough that a damaged header
// cannot make the decoder ask for gigabytes.
constexpr long long kMaxJpegPixels = 1LL << 24;

// Width x height x 3 bytes of RGB, top row first; grey pictures come out as equal RGB triples.
// None for a corrupt, truncated or unsupported picture (the decoder's fatal errors end here).
// `width` and `height` are set as soon as the header has been read, and are 0 before that.
PixelBuffer decodeJpeg(const unsigned char* data, size_t size, int& width, int& height);
