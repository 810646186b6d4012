// A plain RGB(A) picture with 8-bit samples, rows from the top down, and the few drawing helpers
// the resource generator needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    int channels = 3; // 3: RGB, 4: RGBA
    std::vector<uint8_t> samples;

    Image() = default;
    Image(int w, int h, int c)
        : width(w), height(h), channels(c), samples(static_cast<size_t>(w) * h * c, 0) {}

    uint8_t* at(int x, int y) {
        return samples.data() + (static_cast<size_t>(y) * width + x) * channels;
    }
    const uint8_t* at(int x, int y) const {
        return samples.data() + (static_cast<size_t>(y) * width + x) * channels;
    }
};

// Rounds and clamps a sample value given in 0..255 (any range) to a byte.
uint8_t toSample(double value);
// Adds light to a pixel, saturating each channel.
void addLight(Image& image, int x, int y, double r, double g, double b);
