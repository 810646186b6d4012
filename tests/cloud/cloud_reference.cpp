/*
 * Builds a cloud by midpoint displacement on a square lattice, turns the heights into alpha, picks
 * a tint and, for a dark tint, carves lanes with a random walk. All draws come from one sequence
 * in a fixed order: corners, heights level by level, tint, lanes. Moving, adding or dropping a
 * single draw changes everything after it. The lattice is one static array, so only one cloud can
 * be made at a time.
 */
#include "tests/cloud/cloud_reference.h"

#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/scene/nebula_tint.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// One more than the largest side of 1024, because a picture of n pixels needs n + 1 lattice points
// each way.
constexpr int kStride = 1025;
constexpr uint32_t kMarker = 0xFF7FFFFFu;
std::vector<float> grid(kStride* kStride);

float& at(int i, int j) {
    return grid[static_cast<size_t>(i) * kStride + j];
}

bool computed(int i, int j) {
    uint32_t bits;
    std::memcpy(&bits, &at(i, j), 4);
    return bits != kMarker;
}

// A walk that keeps returning to an anchor (px, py). After a move it steps back in 975 of 1000
// draws, otherwise the new place becomes the anchor. Standing on the anchor skips that draw, as ||
// stops early. Pixels near an anchor are thus dimmed many times.
void referenceLanes(std::vector<unsigned char>& image, int n) {
    int x = rand15() % n;
    int y = rand15() % n;
    int px = x, py = y;
    for (int step = 0; step < 500000; ++step) {
        if ((x == px && y == py) || rand15() % 1000 >= 975) {
            px = x;
            py = y;
            x = x + rand15() % 3 - 1;
            y = y + rand15() % 3 - 1;
        } else {
            x = px;
            y = py;
        }
        // The walk may leave the picture and come back; only the dimming is skipped outside, the
        // draws go on.
        if (x >= 0 && x < n && y >= 0 && y < n) {
            unsigned char& a = image[(static_cast<size_t>(x) * n + y) * 4 + 3];
            // Cutting to a whole number takes at least 1 from any alpha above 0: 255 becomes 252,
            // then 249, and 1 becomes 0.
            a = static_cast<unsigned char>(static_cast<int>(a * 0.99));
        }
    }
}

} // namespace

ReferenceCloud makeReferenceCloud(int side, double cover, double roughness) {
    const int R = side, M = side;
    float marker;
    std::memcpy(&marker, &kMarker, 4);
    for (int i = 0; i <= R; ++i) {
        for (int j = 0; j <= M; ++j) {
            at(i, j) = marker;
        }
    }
    at(0, 0) = static_cast<float>(rand15() % 256);
    at(R, 0) = static_cast<float>(rand15() % 256);
    at(R, M) = static_cast<float>(rand15() % 256);
    at(0, M) = static_cast<float>(rand15() % 256);
    int S = side;
    double A = S * 0.5;
    float lo = 3.4028235e38f, hi = -3.4028235e38f;
    // Corners are never passed in, so they can lie outside lo..hi; the clamp further down deals
    // with them. A value that lowers lo is not tried for hi.
    auto note = [&](float v) {
        if (v < lo) {
            lo = v;
        } else if (v > hi) {
            hi = v;
        }
    };
    if (S > 1) {
        const double f = std::pow(2.0, -roughness);
        int h;
        do {
            h = S / 2;
            for (int i = h; i <= R; i += S) {
                for (int j = h; j <= M; j += S) {
                    if (!computed(i, j)) {
                        const double d = randomBetween(-A, A);
                        const double sum = static_cast<double>(at(i - h, j - h)) +
                                           at(i - h, j + h) + at(i + h, j - h) + at(i + h, j + h);
                        at(i, j) = static_cast<float>(0.25 * sum + static_cast<double>(1.414f) * d);
                        note(at(i, j));
                    }
                }
            }
            // Fills the edge midpoints, row by row, after all centres of this level exist, since
            // those are among the neighbours. Border points have three neighbours, hence the
            // division by k. The sum is a float here but a double for the centres, and that
            // rounding is part of the result.
            for (int i = 0; i <= R; i += h) {
                for (int j = 0; j <= M; j += h) {
                    if (computed(i, j)) {
                        continue;
                    }
                    float sum = 0;
                    int k = 0;
                    const int ni[4] = {i - h, i + h, i, i};
                    const int nj[4] = {j, j, j - h, j + h};
                    for (int n = 0; n < 4; ++n) {
                        if (ni[n] >= 0 && ni[n] <= R && nj[n] >= 0 && nj[n] <= M) {
                            sum += at(ni[n], nj[n]);
                            ++k;
                        }
                    }
                    const double d = randomBetween(-A, A);
                    at(i, j) = static_cast<float>(d + static_cast<double>(sum) / k);
                    note(at(i, j));
                }
            }
            // Higher roughness shrinks the offsets faster: with side 64 and roughness 0.5 the
            // bound goes from 32 to about 22.6.
            A *= f;
            S = h;
        } while (h > 1);
    }
    float range = hi - lo;
    if (range == 0) {
        range = 1;
    }
    const float k = 1 / range;
    const double q = 1 / cover;
    ReferenceCloud cloud;
    cloud.image.assign(static_cast<size_t>(R) * M * 4, 255);
    long count = 0;
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < M; ++j) {
            const float t = (at(i, j) - lo) * k;
            double v = (t - 1 + cover) * q;
            clamp(v, 0, 1);
            const int alpha = static_cast<int>(v * 255);
            cloud.image[(static_cast<size_t>(i) * side + j) * 4 + 3] =
                static_cast<unsigned char>(alpha);
            count += alpha != 0;
        }
    }
    cloud.coverage = static_cast<double>(count) / (R * M) * 100;
    cloud.beforeLanes = cloud.image;
    Vec3 tint;
    chooseNebulaTint(tint);
    cloud.tintSum = tint.x + tint.y + tint.z;
    if (cloud.tintSum <= 200) {
        referenceLanes(cloud.image, side);
    }
    return cloud;
}

ReferenceCloud makeReferenceWorkerCloud(int side, unsigned seed, int& attempts) {
    seedRand15(seed);
    const double cover = rand15() * 6.1037018951994385e-06 + 0.3;
    const double roughness = rand15() * 6.1037018951994385e-06 + 0.45;
    attempts = 0;
    for (;;) {
        // Cover and roughness stay fixed over the retries; only the random sequence, which is not
        // seeded again, makes the next attempt differ.
        ReferenceCloud cloud = makeReferenceCloud(side, cover, roughness);
        ++attempts;
        if (cloud.coverage >= 10 && cloud.coverage <= 60) {
            return cloud;
        }
    }
}
