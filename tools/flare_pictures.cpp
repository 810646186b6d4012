#include "tools/flare_pictures.h"

#include "tools/noise.h"

#include <cmath>

namespace {

constexpr int kSize = 64;
constexpr int kSubsamples = 4; // per axis, for smooth edges

// Calls shade(d) at kSubsamples^2 points of each pixel, d = distance from the centre in radii
// (1 at the middle of an edge), and writes the average into the picture.
template <typename Shade> Image paint(int channels, Shade shade) {
    Image image(kSize, kSize, channels);
    const double half = kSize * 0.5;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kSubsamples; ++sy) {
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSubsamples - half;
                    const double py = y + (sy + 0.5) / kSubsamples - half;
                    double rgba[4] = {0, 0, 0, 0};
                    shade(std::sqrt(px * px + py * py) / half, rgba);
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += rgba[c];
                    }
                }
            }
            uint8_t* p = image.at(x, y);
            for (int c = 0; c < channels; ++c) {
                p[c] = toSample(sum[c] / (kSubsamples * kSubsamples));
            }
        }
    }
    return image;
}

// A ring of the given radius and half width, 1 at its middle line, falling off smoothly.
double ring(double d, double radius, double halfWidth) {
    const double off = (d - radius) / halfWidth;
    return 1 - smoothStep(0, 1, off < 0 ? -off : off);
}

} // namespace

Image makeFlareGlow() {
    return paint(3, [](double d, double* c) {
        const double glow = 1 - smoothStep(0, 0.92, d);
        const double core = 1 - smoothStep(0.04, 0.2, d);
        c[0] = 185 * glow * glow + 255 * core;
        c[1] = 205 * glow * glow + 255 * core;
        c[2] = 255 * glow * glow + 255 * core;
    });
}

Image makeFlareRingedGlow() {
    return paint(3, [](double d, double* c) {
        const double glow = 1 - smoothStep(0, 0.9, d);
        const double band = ring(d, 0.34, 0.05);
        c[0] = 150 * glow * glow + 235 * band;
        c[1] = 170 * glow * glow + 95 * band;
        c[2] = 200 * glow * glow + 120 * band;
    });
}

Image makeFlareRing() {
    return paint(3, [](double d, double* c) {
        const double band = ring(d, 0.88, 0.08);
        const double outer = smoothStep(0.81, 0.95, d); // 0 on the inside, 1 on the outside
        c[0] = band * (40 + (170 - 40) * outer);
        c[1] = band * (210 + (50 - 210) * outer);
        c[2] = band * (80 + (230 - 80) * outer);
    });
}

Image makeFlareGreyDisc() {
    return paint(3, [](double d, double* c) {
        const double inside = d <= 1 ? 1 : 0;
        c[0] = c[1] = c[2] = 43 * inside;
    });
}

Image makeFlareRimDisc() {
    return paint(4, [](double d, double* c) {
        const double inside = d <= 1 ? 1 : 0;
        const double grey = (20 + 220 * d * d) * inside;
        c[0] = c[1] = c[2] = c[3] = grey;
    });
}
