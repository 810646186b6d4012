// Reads what the preloaded swap counter (swap_counter.cpp) wrote for a program under test.
#pragma once

#include <string>

struct SwapCount {
    long long swaps = 0;
    long long firstNanoseconds = 0;
    long long lastNanoseconds = 0;
};

// All zero while the file is missing or empty.
SwapCount readSwapCount(const std::string& path);
// Frames per second between two readings of the same program.
double swapRate(const SwapCount& from, const SwapCount& to);
