/*
 * Paints two fixed pictures: a small starry cloud, and a wide one with glowing letters over it. In
 * both, paintNebula comes first because it overwrites every pixel, and the stars are then added as
 * light. The banner also draws its letters into a separate picture, turns them into a mask, blurs
 * a copy for the glow and mixes both into the background. The seeds are constants in the two
 * makers, so changing one changes the picture.
 */
#include "tools/nebula_pictures.h"

#include "saver/camera/random.h"
#include "saver/imagery/cloud_generator.h"
#include "saver/imagery/cloud_handover.h"
#include "tools/font_sheet.h"
#include "tools/noise.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Tint {
    double r, g, b;
};

// A cloud mask from the saver's own generator, as the worker makes them (the same cover and
// roughness for every attempt until the coverage is 10..60 percent), read as density 0..1.
class CloudMask {
  public:
    CloudMask(uint32_t seed, double cover, double roughness) {
        // The size and the random seed are state outside this object; both are set before the
        // first attempt and are not restored afterwards.
        cloudImageSize = kSide;
        std::vector<unsigned char> rgba(static_cast<size_t>(kSide) * kSide * 4);
        // Seeded once, outside the loop, so that a new attempt continues the random sequence
        // instead of repeating the cloud just rejected.
        seedRand15(seed);
        double coverage;
        do {
            coverage = generateCloud(rgba.data(), kSide, kSide, 4, cover, roughness);
        } while (coverage < 10 || coverage > 60);
        density_.resize(static_cast<size_t>(kSide) * kSide);
        for (size_t i = 0; i < density_.size(); ++i) {
            // Only the fourth byte of each pixel, its alpha, is kept as density.
            density_[i] = rgba[i * 4 + 3] / 255.0;
        }
    }
    // Bilinear sample at (u, v), both 0..1 across the mask.
    double at(double u, double v) const {
        const double x = u * (kSide - 1), y = v * (kSide - 1);
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        // At the far edge the neighbour is the cell itself: u = 1 gives x = 511, x0 = x1 = 511 and
        // fx = 0. Values of u or v outside 0..1 are not checked and would read outside the mask.
        const int x1 = x0 + 1 < kSide ? x0 + 1 : x0, y1 = y0 + 1 < kSide ? y0 + 1 : y0;
        const double fx = x - x0, fy = y - y0;
        const double top = cell(x0, y0) * (1 - fx) + cell(x1, y0) * fx;
        const double bottom = cell(x0, y1) * (1 - fx) + cell(x1, y1) * fx;
        return top * (1 - fy) + bottom * fy;
    }

  private:
    static constexpr int kSide = 512;
    double cell(int x, int y) const { return density_[static_cast<size_t>(y) * kSide + x]; }
    std::vector<double> density_;
};

// Fills the picture with a cloud from the saver's generator, thinned towards the picture's
// edges, in two tints (the dense parts in `core`, the thin veils in `veil`), times `brightness`.
void paintNebula(Image& image, uint32_t seed, double period, Tint core, Tint veil,
                 double brightness) {
    const CloudMask cloud(seed, 0.5, 0.55);
    const double cx = image.width * 0.5;
    const double cy = image.height * 0.5;
    // Half the diagonal, so distances run from 0 in the centre to nearly 1 in the corners. At 300
    // x 225 it is 187.5, and the middle of the left or right side lies at 150 / 187.5 = 0.8, faded
    // but not yet black.
    const double reach = std::sqrt(cx * cx + cy * cy);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double n = cloud.at((x + 0.5) / image.width, (y + 0.5) / image.height);
            const double detail = fractalNoise(x, y, period * 0.25, 4, 0.5, seed + 101);
            const double dx = (x - cx) / reach;
            const double dy = (y - cy) / reach;
            const double edge = 1 - smoothStep(0.35, 1.0, std::sqrt(dx * dx + dy * dy));
            const double density = smoothStep(0.0, 0.7, n) * edge;
            // Squaring favours the thick parts, while `thin` is 0 at densities 0 and 1 and peaks
            // halfway. With density 0.5 and detail 0.5, `dense` is 0.25 and `thin` 0.5, so the
            // veil tint leads; at density 1 only the core tint is left.
            const double dense = density * density * (0.6 + 0.8 * detail);
            const double thin = density * (1 - density) * 2;
            uint8_t* p = image.at(x, y);
            p[0] = toSample((core.r * dense + veil.r * thin) * brightness);
            p[1] = toSample((core.g * dense + veil.g * thin) * brightness);
            p[2] = toSample((core.b * dense + veil.b * thin) * brightness);
        }
    }
}

// A star as a small disc of light with a soft rim; the brightest ones get four short rays.
void paintStar(Image& image, double sx, double sy, double level, bool rays) {
    const int radius = rays ? 7 : 3;
    for (int y = static_cast<int>(sy) - radius; y <= static_cast<int>(sy) + radius; ++y) {
        for (int x = static_cast<int>(sx) - radius; x <= static_cast<int>(sx) + radius; ++x) {
            const double dx = x + 0.5 - sx;
            const double dy = y + 0.5 - sy;
            // Full level at the star's centre, a quarter of it one pixel away and 1/28 at three
            // pixels.
            double light = level / (1 + (dx * dx + dy * dy) * 3);
            if (rays) {
                const double ax = dx < 0 ? -dx : dx;
                const double ay = dy < 0 ? -dy : dy;
                // Two strips through the star, each fading with distance along its length. With
                // radius 7 the divisor is 8 and no pixel visited is 7.5 or more away, so a ray
                // never becomes negative.
                const double ray =
                    (ax < 0.7 ? 1 - ay / (radius + 1) : 0) + (ay < 0.7 ? 1 - ax / (radius + 1) : 0);
                light += level * 0.45 * ray;
            }
            addLight(image, x, y, light, light, light);
        }
    }
}

void paintStars(Image& image, uint32_t seed, int bright, int faint) {
    // One sequence serves all the stars, so changing `faint` or the order of the draws also moves
    // the bright ones.
    SplitRandom random(seed);
    for (int i = 0; i < faint; ++i) {
        const double x = random.between(0, image.width);
        const double y = random.between(0, image.height);
        const double level = random.between(40, 120);
        addLight(image, static_cast<int>(x), static_cast<int>(y), level, level, level * 1.05);
    }
    for (int i = 0; i < bright; ++i) {
        // The margin of 8 leaves room for the rays, which reach 7 pixels from the star.
        const double x = random.between(8, image.width - 8);
        const double y = random.between(8, image.height - 8);
        // The first three stars drawn get rays, whatever their level.
        paintStar(image, x, y, random.between(200, 255), i < 3);
    }
}

// Three passes of a box blur approach a soft gaussian glow around the letters.
std::vector<double> blur(const std::vector<double>& in, int width, int height, int radius) {
    // Each pass blurs along the rows from `a` into `b`, then along the columns back into `a`,
    // which costs far less than a square window and leaves the result in `a`.
    std::vector<double> a = in;
    std::vector<double> b(in.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = x + k;
                    // Positions outside count as 0 but the divisor stays the full window, so light
                    // fades at the borders: with radius 4, a row of ones gives 5/9 at its first
                    // pixel.
                    sum += xx >= 0 && xx < width ? a[static_cast<size_t>(y) * width + xx] : 0;
                }
                b[static_cast<size_t>(y) * width + x] = sum / (2 * radius + 1);
            }
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int yy = y + k;
                    sum += yy >= 0 && yy < height ? b[static_cast<size_t>(yy) * width + x] : 0;
                }
                a[static_cast<size_t>(y) * width + x] = sum / (2 * radius + 1);
            }
        }
    }
    return a;
}

} // namespace

Image makePreviewPicture() {
    Image image(300, 225, 3);
    paintNebula(image, 19, 80, Tint{150, 78, 42}, Tint{70, 34, 22}, 1.0);
    paintStars(image, 2222, 7, 60);
    return image;
}

Image makeBanner(const PcfFont& boldFace) {
    Image image(512, 180, 3);
    paintNebula(image, 145, 120, Tint{120, 50, 150}, Tint{130, 55, 30}, 0.9);
    paintStars(image, 1450, 9, 160);

    const char* name = "KESTROVA";
    const int scale = 5;
    const int advance = 8 * scale;
    // Eight letters of 40 pixels take 320, which leaves 96 on each side of the 512.
    const int left = (image.width - static_cast<int>(std::strlen(name)) * advance) / 2;
    const int baseline = 118;
    // Drawn on a black picture of their own, so that the mask holds nothing of the cloud or the
    // stars.
    Image letters(image.width, image.height, 3);
    const uint8_t white[3] = {255, 255, 255};
    for (size_t i = 0; name[i] != '\0'; ++i) {
        // A letter the face lacks leaves a gap, since positions follow from the index and not from
        // the glyphs drawn.
        if (const PcfGlyph* g = boldFace.glyph(static_cast<uint8_t>(name[i]))) {
            drawGlyph(letters, *g, left + static_cast<int>(i) * advance, baseline, scale, white);
        }
    }
    std::vector<double> mask(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // One channel is enough because the letters are pure white; the mask is 0 or 1 here.
            mask[static_cast<size_t>(y) * image.width + x] = letters.at(x, y)[0] / 255.0;
        }
    }
    const std::vector<double> glow = blur(mask, image.width, image.height, 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t i = static_cast<size_t>(y) * image.width + x;
            uint8_t* p = image.at(x, y);
            const double g = glow[i] * 1.6;
            // Under a letter the background is removed entirely; elsewhere it stays and the glow
            // is added. With mask 0 and glow 0.25, g is 0.4, which adds 36 red, 60 green and 102
            // blue. Sums above 255 are clamped by toSample.
            const double keep = 1 - mask[i];
            p[0] = toSample(p[0] * keep + 90 * g + 238 * mask[i]);
            p[1] = toSample(p[1] * keep + 150 * g + 242 * mask[i]);
            p[2] = toSample(p[2] * keep + 255 * g + 255 * mask[i]);
        }
    }
    return image;
}
