/*
 * Draws all random values from one generator state per thread. A thread that never seeds starts
 * from 1, and seeding one thread leaves the others alone.
 */
#include "saver/camera/random.h"

#include <cmath>

namespace {
thread_local uint32_t state = 1;
}

void seedRand15(uint32_t seed) {
    state = seed;
}

uint32_t rand15State() {
    return state;
}

int rand15() {
    return nextRand15(state);
}

double randomUnit() {
    return rand15() * kRandScale;
}

int randomInt(int lo, int hi) {
    return lo + rand15() % (hi - lo + 1);
}

double randomBetween(double a, double b) {
    return scaleDrawBetween(rand15(), a, b);
}

double randomTriangular(double a, double b) {
    if (std::fabs(b - a) < 0.00001) {
        return a;
    }
    const double e = (b - a) * 0.5;
    const double k = 1 / e;
    const double k2 = k * k;
    const double x = a + rand15() * ((a + e) - a) * kRandScale;
    const double y = rand15() * k * kRandScale;
    // Folds a square into a tent. On [0, 2], x is drawn from 0 to 1 and moved up by 1 when the
    // second draw exceeds it, so 0.2 stays about one time in five and otherwise becomes 1.2.
    if (k2 * x - k2 * a < y) {
        return x + e;
    }
    return x;
}

void randomSign(double& v) {
    v = std::fabs(v);
    if (rand15() % 2 == 0) {
        v = -v;
    }
}
