// The five lens flare pictures, loaded once at start-up, and the rule that lays a row of flare
// elements from a near sun through the screen centre to the far edge.
#pragma once

#include <cstdint>

class Sun;

struct FlareImage {
    uint32_t texture = 0; // never deleted
    int32_t width = 0;
    int32_t height = 0;
};

class LensFlareMgr {
  public:
    static constexpr int kImageCount = 5;
    // Generates a texture for each picture and loads its resource into it.
    void loadTextures();

    FlareImage images[kImageCount];
};

extern LensFlareMgr lensFlareMgr;

// Distance from the screen point (x, y) to the far edge of the screen along the line through the
// centre; 10 (far off the screen) for a point straight above or below the centre.
double farEdgeDistance(double x, double y);
// Creates the sun's row of elements; nothing for a sun exactly on the centre.
void spawnLensFlares(Sun& sun);
