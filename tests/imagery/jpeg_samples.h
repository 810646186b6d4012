// Small JPEG pictures made on the spot for the decoder tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// components 1 (grey) or 3 (RGB); sample(x, y, channel) gives each sample.
std::vector<uint8_t> encodeSampleJpeg(int width, int height, int components,
                                      const std::function<uint8_t(int, int, int)>& sample,
                                      int quality = 95);
// A pattern with enough detail that the file runs to several 4096-byte chunks.
std::vector<uint8_t> encodeBusyJpeg(int width, int height);
