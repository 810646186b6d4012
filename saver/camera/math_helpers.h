// Scalar helpers; the ones taking a reference change it in place.
#pragma once

struct Vec3;

void clamp(double& v, double lo, double hi);
void clampInt(int& v, int lo, int hi);
// Brings v into [lo, hi] by whole periods; both bounds are inclusive. Needs hi > lo.
void wrapRange(double& v, double lo, double hi);
// Pi taken as 3.1415927, as the saver always has.
constexpr double kDegreesToRadians = 0.01745329277777778;
inline double degToRad(double degrees) {
    return degrees * kDegreesToRadians;
}
// Nearest integer, halves away from zero; anything within 0.00001 of zero (and NaN) gives 0.
int roundToInt(double x);
// The camera's up vector for a roll angle in degrees: (sin a, -cos a).
void rollUpVector(double angle, double& ux, double& uy);
