// A plain, step-by-step cloud maker kept as the yardstick for the fast one: every grid element
// marked by bit pattern, every lattice point visited, the 1025-wide grid, no shortcuts.
#pragma once

#include <vector>

struct ReferenceCloud {
    std::vector<unsigned char> beforeLanes;
    std::vector<unsigned char> image;
    double coverage = 0;
    double tintSum = 0;
};

// Draws from the calling thread's random sequence exactly as the saver's generator must.
ReferenceCloud makeReferenceCloud(int side, double cover, double roughness);

// The worker's whole job for one picture from a given random state: parameters, then attempts
// until the coverage is 10..60 percent. `attempts` tells how many it took.
ReferenceCloud makeReferenceWorkerCloud(int side, unsigned seed, int& attempts);
