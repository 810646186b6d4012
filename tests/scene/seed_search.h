// Seeds chosen for the draws they give: the fixed odds of the scene (one in 75, one in eight, ...)
// are pinned by draws that hit the odds exactly and would miss them were the number different.
#pragma once

#include "saver/camera/random.h"

#include <array>
#include <cstdint>

// The first seed from which the next N draws satisfy `wanted`.
template <size_t N, class Wanted> uint32_t seedWhoseDraws(Wanted wanted) {
    for (uint32_t seed = 1;; ++seed) {
        uint32_t state = seed;
        std::array<int, N> draws;
        for (int& d : draws) {
            d = nextRand15(state);
        }
        if (wanted(draws)) {
            return seed;
        }
    }
}

// A multiple of `odds` that twice `odds` does not divide, nor any nearby number that is not a
// divisor of `odds`: the roll succeeds with these odds and fails with odds a little different.
inline bool hitsExactly(int draw, int odds) {
    if (draw % odds != 0 || draw % (2 * odds) == 0) {
        return false;
    }
    for (int near = odds - 10; near <= odds + 10; ++near) {
        if (near > 1 && odds % near != 0 && draw % near == 0) {
            return false;
        }
    }
    return true;
}
