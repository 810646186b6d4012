/*
 * Reads the first three numbers of a swap counter's file and turns two such readings into a frame
 * rate, or 0 when no time lies between them.
 */
#include "tests/x11/swap_counter.h"

#include <fstream>

SwapCount readSwapCount(const std::string& path) {
    SwapCount count;
    std::ifstream in(path);
    // A half-read line is dropped whole.
    if (!(in >> count.swaps >> count.firstNanoseconds >> count.lastNanoseconds)) {
        return {};
    }
    return count;
}

double swapRate(const SwapCount& from, const SwapCount& to) {
    const long long span = to.lastNanoseconds - from.lastNanoseconds;
    // 60 swaps over 2,000,000,000 ns give 30.
    return span > 0 ? static_cast<double>(to.swaps - from.swaps) * 1e9 / static_cast<double>(span)
                    : 0.0;
}
