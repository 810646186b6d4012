/*
 * Builds repeatable pseudo-random values and smooth noise from one integer hash. SplitRandom
 * hashes a stepping counter, while fractalNoise layers valueNoise, which blends hashed values at
 * the four corners of a lattice cell. The noise keeps no state, so a point's value depends on its
 * arguments alone, not on drawing order.
 */
#include "tools/noise.h"

#include <cmath>

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

uint32_t SplitRandom::next() {
    // The step is odd, so the state visits all 2^32 values before it repeats.
    state_ += 0x9e3779b9u;
    return hash32(state_);
}

double SplitRandom::unit() {
    return (next() >> 8) / 16777216.0;
}

namespace {

double lattice(int32_t ix, int32_t iy, uint32_t seed) {
    const uint32_t h = hash32(static_cast<uint32_t>(ix) * 0x8da6b343u ^
                              static_cast<uint32_t>(iy) * 0xd8163841u ^ seed * 0xcb1ab31fu);
    return (h >> 8) / 16777215.0;
}

double valueNoise(double x, double y, uint32_t seed) {
    // Rounding down before the cast keeps negative coordinates continuous: -0.25 falls in cell -1
    // at fraction 0.75, where a bare cast would give cell 0.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<int32_t>(fx);
    const auto iy = static_cast<int32_t>(fy);
    const double tx = smoothStep(0, 1, x - fx);
    const double ty = smoothStep(0, 1, y - fy);
    const double a = lattice(ix, iy, seed);
    const double b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed);
    const double d = lattice(ix + 1, iy + 1, seed);
    const double top = a + (b - a) * tx;
    const double bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

} // namespace

double fractalNoise(double x, double y, double period, int octaves, double gain, uint32_t seed) {
    double sum = 0;
    double amplitude = 1;
    double total = 0;
    double scale = 1 / period;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * valueNoise(x * scale, y * scale, seed + static_cast<uint32_t>(o));
        total += amplitude;
        amplitude *= gain;
        scale *= 2;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1; three octaves at gain 0.5 total
    // 1.75.
    return sum / total;
}

double smoothStep(double edge0, double edge1, double x) {
    double t = (x - edge0) / (edge1 - edge0);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}
