/*
 * Turns computed light into bytes and adds it to pixels, ignoring positions outside the picture.
 */
#include "tools/image.h"

uint8_t toSample(double value) {
    // Written as a negation so that NaN also gives 0.
    if (!(value > 0)) {
        return 0;
    }
    if (value >= 255) {
        return 255;
    }
    return static_cast<uint8_t>(value + 0.5);
}

void addLight(Image& image, int x, int y, double r, double g, double b) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return;
    }
    uint8_t* p = image.at(x, y);
    p[0] = toSample(p[0] + r);
    p[1] = toSample(p[1] + g);
    p[2] = toSample(p[2] + b);
}
