#include "saver/scene/lensflaremgr.h"

#include "saver/camera/random.h"
#include "saver/imagery/resource_textures.h"
#include "saver/scene/lens_flare.h"
#include "saver/scene/sun.h"
#include "saver/settings/settings.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

LensFlareMgr lensFlareMgr;

namespace {
// Resource ids of the pictures, in table order.
constexpr int kFlareResources[LensFlareMgr::kImageCount] = {188, 189, 190, 193, 192};

double distance(double x0, double y0, double x1, double y1) {
    return std::hypot(x1 - x0, y1 - y0);
}
} // namespace

void LensFlareMgr::loadTextures() {
    for (int i = 0; i < kImageCount; ++i) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // A picture that fails keeps the previous size: nothing reads the table for errors.
        loadTgaTexture(kFlareResources[i]);
        images[i] = {name, lastImageWidth, lastImageHeight};
    }
}

double farEdgeDistance(double x, double y) {
    const double dx = 0.5 - x;
    const double dy = 0.5 - y;
    if (dx == 0) {
        return 10;
    }
    // The line through the point and the centre: y = q x + c.
    const double q = dy / dx;
    const double c = 0.5 - 0.5 * q;
    const double toSide = std::max(distance(x, y, 0, c), distance(x, y, 1, c + q));
    const double toTopOrBottom =
        q == 0 ? 10 : std::max(distance(x, y, -c / q, 0), distance(x, y, (1 - c) / q, 1));
    return toSide < toTopOrBottom ? toSide : toTopOrBottom;
}

void spawnLensFlares(Sun& sun) {
    const double px = sun.screenPos.x;
    const double py = sun.screenPos.y;
    const double reach = farEdgeDistance(px, py);
    const double toCentre = std::hypot(0.5 - px, 0.5 - py);
    if (!(toCentre > 0)) {
        return;
    }
    const double s = reach / toCentre; // the far edge in sun-to-centre lengths
    const int count = UseFastCodec.value == 1 ? randomInt(4, 8) : randomInt(5, 15);
    const double step = s / count;
    for (int k = 1; k <= count; ++k) {
        auto* flare = new LensFlare(sun); // the scene list owns it; it draws its own numbers first
        flare->axisPos = k * step + randomBetween(-step / 2, step / 2);
    }
}
