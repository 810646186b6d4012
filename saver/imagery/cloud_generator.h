// The nebula pictures: a diamond-square height field turned into an alpha mask, tinted, and for
// dark tints crossed by dust lanes. Runs on the cloud worker; the same random state always gives
// the same image, byte for byte.
#pragma once

constexpr int kLargestCloud = 1024;

// Makes one cloud of rows x columns pixels (both equal to cloudImageSize, a power of two up to
// 1024) into `image` (R = G = B = 255, the cloud in alpha), picks cloudTint and carves lanes for
// dark tints. `cover` (0.3..0.5) is the top fraction of the height range that shows; `roughness`
// (0.45..0.65) how fast the detail fades. Returns the percentage of pixels whose alpha is not 0,
// counted before any lane; a negative value when the stop flag cut the attempt short (the image is
// then incomplete and the tint unchanged).
double generateCloud(unsigned char* image, int rows, int columns, int bytesPerPixel, double cover,
                     double roughness);

// Heights to alpha for a side x side image (rows `stride` floats apart): the top fraction `cover`
// of [lo, hi] spreads over alpha 0..255, everything lower is transparent; R = G = B = 255.
// A range of 0 counts as 1. Returns how many pixels are not fully transparent.
long long heightsToAlpha(const float* heights, int stride, int side, float lo, float hi,
                         double cover, unsigned char* image, int bytesPerPixel);

// A random walk of 500000 steps that dims the alpha of the N x N RGBA image where it lingers.
void carveDarkLanes(unsigned char* image, int side);
