/*
 * Runs the saver with a preloaded swap counter and works out its rate from two readings of the
 * counter's file.
 */
#include "tests/wayland/saver_swap_rate.h"

#include "tests/x11/swap_counter.h"
#include "tests/x11/xscreensaver_user.h"

namespace {

// The limit holds for each of the two waits, not for their sum.
constexpr int kSwapsMilliseconds = 30000;

} // namespace

double saverSwapRate(SwaySession& sway, long long warmUp, long long frames) {
    const std::string counter = sway.folder() + "/home/swaps";
    ChildProcess saver;
    if (!sway.start(saver, {sway.programPath("kestrova"), "/s"},
                    {"LD_PRELOAD=" SWAP_COUNTER_LIBRARY, "SWAP_COUNTER_FILE=" + counter},
                    "kestrova")) {
        return -1;
    }
    SwapCount from;
    SwapCount to;
    // The second wait counts from the reading that ended the first: with a warm-up of 100 first
    // seen at 103, 200 frames are complete at 303.
    const bool measured =
        eventually([&] { return (from = readSwapCount(counter)).swaps >= warmUp; },
                   kSwapsMilliseconds) &&
        eventually([&] { return (to = readSwapCount(counter)).swaps >= from.swaps + frames; },
                   kSwapsMilliseconds);
    return measured ? swapRate(from, to) : -1;
}
