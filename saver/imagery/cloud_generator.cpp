#include "saver/imagery/cloud_generator.h"

#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/diagnostics.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/scene/nebula_tint.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Scratch height field of the worker; made once, never per image. Rows are (side + 1) floats
// apart, so that smaller clouds stay compact in the cache.
float heightGrid[(kLargestCloud + 1) * (kLargestCloud + 1)];

constexpr double kCentreWeight = 1.414f; // single-precision on purpose: part of every image

bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The running extremes of the stored heights. `hi` only takes a value that did not lower `lo`,
// so the very first height never becomes `hi`.
struct HeightRange {
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    void note(float v) {
        if (v < lo) {
            lo = v;
        } else if (v > hi) {
            hi = v;
        }
    }
};

struct GridPass {
    float* grid;
    int stride;
    int side;
    uint32_t random; // the worker's random state, kept in a register for the passes
    HeightRange range;

    double displacement(double amplitude) {
        return scaleDrawBetween(nextRand15(random), -amplitude, amplitude);
    }

    // Midpoints of the squares of side 2h: the mean of the four corners plus a displacement.
    void centres(int h, double amplitude) {
        const int step = 2 * h;
        for (int i = h; i <= side; i += step) {
            const float* above = grid + static_cast<ptrdiff_t>(i - h) * stride;
            const float* below = grid + static_cast<ptrdiff_t>(i + h) * stride;
            float* row = grid + static_cast<ptrdiff_t>(i) * stride;
            for (int j = h; j <= side; j += step) {
                const double mean = 0.25 * (static_cast<double>(above[j - h]) + above[j + h] +
                                            below[j - h] + below[j + h]);
                const float v = static_cast<float>(mean + kCentreWeight * displacement(amplitude));
                row[j] = v;
                range.note(v);
            }
        }
    }

    // The points between: in rows that hold square corners the odd columns, in the rows between
    // them the even columns. Each takes the mean of its neighbours inside the grid (summed in
    // single precision, in the order above, below, left, right) plus a displacement.
    void edges(int h, double amplitude) {
        const int step = 2 * h;
        for (int i = 0; i <= side; i += h) {
            const bool cornerRow = (i / h) % 2 == 0;
            const float* above = i >= h ? grid + static_cast<ptrdiff_t>(i - h) * stride : nullptr;
            const float* below =
                i + h <= side ? grid + static_cast<ptrdiff_t>(i + h) * stride : nullptr;
            float* row = grid + static_cast<ptrdiff_t>(i) * stride;
            for (int j = cornerRow ? h : 0; j <= side; j += step) {
                float sum = 0;
                int count = 0;
                if (above != nullptr) {
                    sum += above[j];
                    ++count;
                }
                if (below != nullptr) {
                    sum += below[j];
                    ++count;
                }
                if (j >= h) {
                    sum += row[j - h];
                    ++count;
                }
                if (j + h <= side) {
                    sum += row[j + h];
                    ++count;
                }
                const double d = displacement(amplitude);
                const float v = static_cast<float>(d + static_cast<double>(sum) / count);
                row[j] = v;
                range.note(v);
            }
        }
    }
};

bool stopRequested() {
    return cloudStop.load(std::memory_order_acquire);
}

} // namespace

double generateCloud(unsigned char* image, int rows, int columns, int bytesPerPixel, double cover,
                     double roughness) {
    const int side = cloudImageSize;
    if (rows != side || columns != side || !isPowerOfTwo(side) || side > kLargestCloud ||
        bytesPerPixel < 4) {
        KESTROVA_DIE(); // the worker only ever asks for its own square power-of-two image
    }
    GridPass pass{heightGrid, side + 1, side, rand15State(), {}};
    float* g = heightGrid;
    const ptrdiff_t last = static_cast<ptrdiff_t>(side) * pass.stride;
    g[0] = static_cast<float>(nextRand15(pass.random) % 256);
    g[last] = static_cast<float>(nextRand15(pass.random) % 256);
    g[last + side] = static_cast<float>(nextRand15(pass.random) % 256);
    g[side] = static_cast<float>(nextRand15(pass.random) % 256);

    double amplitude = side * 0.5;
    if (side > 1) {
        const double shrink = std::pow(2.0, -roughness);
        for (int s = side; s > 1; s /= 2) {
            if (stopRequested()) {
                seedRand15(pass.random);
                return -1;
            }
            const int h = s / 2;
            pass.centres(h, amplitude);
            pass.edges(h, amplitude);
            amplitude *= shrink;
        }
    }
    seedRand15(pass.random);

    const long long visible = heightsToAlpha(g, pass.stride, side, pass.range.lo, pass.range.hi,
                                             cover, image, bytesPerPixel);
    const double coverage =
        static_cast<double>(visible) / (static_cast<double>(rows) * columns) * 100;
    chooseNebulaTint(cloudTint);
    if (cloudTint.x + cloudTint.y + cloudTint.z <= 200) {
        carveDarkLanes(image, side);
    }
    return coverage;
}

long long heightsToAlpha(const float* heights, int stride, int side, float lo, float hi,
                         double cover, unsigned char* image, int bytesPerPixel) {
    float range = hi - lo;
    if (range == 0) {
        range = 1;
    }
    const float k = 1.0f / range;
    const double q = 1 / cover;
    const size_t pixels = static_cast<size_t>(side) * side;
    std::memset(image, 255, pixels * bytesPerPixel);
    long long visible = 0;
    for (int i = 0; i < side; ++i) {
        const float* heightRow = heights + static_cast<ptrdiff_t>(i) * stride;
        unsigned char* alpha = image + static_cast<size_t>(i) * side * bytesPerPixel + 3;
        for (int j = 0; j < side; ++j) {
            // In single precision, as range and k are: the top of the range then gives
            // exactly 1 and full alpha.
            const float t = (heightRow[j] - lo) * k;
            double v = (t - 1 + cover) * q;
            clamp(v, 0, 1);
            const int a = static_cast<int>(v * 255);
            alpha[static_cast<size_t>(j) * bytesPerPixel] = static_cast<unsigned char>(a);
            visible += a != 0;
        }
    }
    return visible;
}

void carveDarkLanes(unsigned char* image, int side) {
    static const auto dimmed = [] { // alpha x 0.99, truncated
        struct Table {
            unsigned char value[256];
        } table{};
        for (int a = 0; a < 256; ++a) {
            table.value[a] = static_cast<unsigned char>(static_cast<int>(a * 0.99));
        }
        return table;
    }();
    uint32_t random = rand15State();
    int x = nextRand15(random) % side;
    int y = nextRand15(random) % side;
    int px = x, py = y;
    for (int step = 0; step < 500000; ++step) {
        if ((x == px && y == py) || nextRand15(random) % 1000 >= 975) {
            px = x;
            py = y;
            x += nextRand15(random) % 3 - 1;
            y += nextRand15(random) % 3 - 1;
        } else {
            x = px;
            y = py;
        }
        if (x >= 0 && x < side && y >= 0 && y < side) {
            unsigned char& alpha = image[(static_cast<size_t>(x) * side + y) * 4 + 3];
            alpha = dimmed.value[alpha];
        }
    }
    seedRand15(random);
}
