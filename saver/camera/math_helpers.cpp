/*
 * Small numeric helpers for the camera and the value types: limiting, wrapping, rounding, the
 * roll's up vector, and the vector and colour operations too long for their header. They keep no
 * state, and the limiting and wrapping ones write their result back into the argument.
 */
#include "saver/camera/math_helpers.h"

#include "saver/camera/vec3.h"

#include <cmath>

void clamp(double& v, double lo, double hi) {
    if (v < lo) {
        v = lo;
    } else if (v > hi) {
        v = hi;
    }
}

void clampInt(int& v, int lo, int hi) {
    if (v < lo) {
        v = lo;
    } else if (v > hi) {
        v = hi;
    }
}

void wrapRange(double& v, double lo, double hi) {
    const double d = hi - lo;
    if (!(d > 0)) {
        return; // a wrong range would loop forever
    }
    // Whole periods are added until v is in range: for 0 to 360, -10 becomes 350 and 365 becomes
    // 5, while 360 stays. The number of steps grows with the distance.
    while (v < lo) {
        v += d;
    }
    while (v > hi) {
        v -= d;
    }
}

int roundToInt(double x) {
    if (x > 0.00001) {
        // The cast cuts towards zero, so half is added first: 2.5 gives 3, and below -2.5 gives
        // -3.
        return static_cast<int>(x + 0.5);
    }
    if (x < -0.00001) {
        return static_cast<int>(x - 0.5);
    }
    return 0;
}

void rollUpVector(double angle, double& ux, double& uy) {
    double s, c;
    if (angle >= 0 && angle < 90) {
        const double t = degToRad(angle);
        s = std::sin(t);
        c = std::cos(t);
    } else if (angle >= 90 && angle < 180) {
        const double t = degToRad(angle - 90);
        s = std::cos(t);
        c = -std::sin(t);
    } else if (angle >= 180 && angle < 270) {
        const double t = degToRad(angle - 180);
        s = -std::sin(t);
        c = -std::cos(t);
    } else {
        // Also takes 360, which wrapRange lets through, and gives the same direction as 0.
        const double t = degToRad(angle - 270);
        s = -std::cos(t);
        c = std::sin(t);
    }
    ux = s;
    uy = c * -1;
}

double Vec3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void Vec3::normalize() {
    const double f = 1 / std::sqrt(x * x + y * y + z * z);
    x *= f;
    y *= f;
    z *= f;
}

void Vec3::clampEach(double lo, double hi) {
    clamp(x, lo, hi);
    clamp(y, lo, hi);
    clamp(z, lo, hi);
}

void Vec3::toFloat3(float out[3]) const {
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
}

void Color4::clampEach(double lo, double hi) {
    clamp(r, lo, hi);
    clamp(g, lo, hi);
    clamp(b, lo, hi);
    clamp(a, lo, hi);
}

void Color4::toGrey() {
    // The weights add up to 1, so a grey or white colour keeps its brightness.
    const double y = 0.11 * b + 0.59 * g + 0.3 * r;
    r = g = b = y;
}
