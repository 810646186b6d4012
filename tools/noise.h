// Reproducible randomness for the generator: an integer hash, a small generator built on it, and
// fractal value noise. Only integer arithmetic, + - * / and sqrt are used, so the same inputs give
// the same pictures with any conforming compiler and C library.
#pragma once

#include <cstdint>

uint32_t hash32(uint32_t x);

class SplitRandom {
  public:
    explicit SplitRandom(uint32_t seed) : state_(seed) {}
    uint32_t next();
    double unit(); // 0 <= value < 1
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }

  private:
    uint32_t state_;
};

// Value noise summed over `octaves`, each at twice the frequency and `gain` times the amplitude
// of the one before; the first octave has lattice spacing `period` pixels. Result about 0..1.
double fractalNoise(double x, double y, double period, int octaves, double gain, uint32_t seed);

double smoothStep(double edge0, double edge1, double x);
