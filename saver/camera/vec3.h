// Plain value types for positions, directions, scales and colours, in double precision.
#pragma once

struct Vec3 {
    double x = 0, y = 0, z = 0;

    Vec3() = default;
    Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void set(double x_, double y_, double z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    double length() const;
    // Scales to length 1; the zero vector becomes NaNs, as no caller passes one.
    void normalize();
    void clampEach(double lo, double hi);
    void toFloat3(float out[3]) const;
};

struct Color4 {
    double r = 0, g = 0, b = 0, a = 0;

    Color4() = default;
    Color4(double r_, double g_, double b_, double a_) : r(r_), g(g_), b(b_), a(a_) {}

    void set(double r_, double g_, double b_, double a_) {
        r = r_;
        g = g_;
        b = b_;
        a = a_;
    }
    void clampEach(double lo, double hi);
    // Luminance weights of the NTSC grey; alpha is kept.
    void toGrey();
};
