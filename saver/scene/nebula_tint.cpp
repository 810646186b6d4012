/*
 * Picks a random tint by drawing whole triples again until one passes the brightness and green
 * limits, so the count of random numbers used varies.
 */
#include "saver/scene/nebula_tint.h"

#include "saver/camera/random.h"

namespace {
constexpr int kTintLevels = 127;
// 0.4 and 0.85 of the brightest possible sum, 3 x 127.
constexpr double kDarkest = 152.4;
constexpr double kBrightest = 323.85;
} // namespace

bool nebulaTintAccepted(int r, int g, int b) {
    const int sum = r + g + b;
    // (30, 120, 40) is refused here: its sum of 190 is in range, but 120 exceeds 30 + 40.
    const bool stronglyGreen = g > 115 && g > r + b;
    return !stronglyGreen && sum >= kDarkest && sum <= kBrightest;
}

void chooseNebulaTint(Vec3& tint) {
    for (;;) {
        const int r = rand15() % kTintLevels;
        const int g = rand15() % kTintLevels;
        const int b = rand15() % kTintLevels;
        if (nebulaTintAccepted(r, g, b)) {
            tint.set(r, g, b);
            return;
        }
    }
}
