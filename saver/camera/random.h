// The saver's one pseudo-random generator (15-bit, one state per thread) and the helpers built
// on it. Sequences are reproducible from a seed, so each helper's number of draws is fixed.
#pragma once

#include <cstdint>

// 1 / 32767 as the nearest double.
constexpr double kRandScale = 3.051850947599719e-05;

// One step of the generator on a state held by the caller: for loops that draw millions of times
// and keep the state in a register, then hand it back with seedRand15.
inline int nextRand15(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}
// randomBetween's arithmetic on a draw already made.
inline double scaleDrawBetween(int draw, double a, double b) {
    return (draw * (b - a)) * kRandScale + a;
}

void seedRand15(uint32_t seed);
uint32_t rand15State();
int rand15();                                // 1 draw: 0..32767
double randomUnit();                         // 1 draw: 0..1 inclusive
int randomInt(int lo, int hi);               // 1 draw: lo..hi, needs hi >= lo
double randomBetween(double a, double b);    // 1 draw: a..b inclusive
double randomTriangular(double a, double b); // 2 draws (none when a == b): tent on [a, b]
void randomSign(double& v);                  // 1 draw: |v|, negated when the draw is even
