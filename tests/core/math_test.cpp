/*
 * Pins down the numeric edge cases of the math helpers, the vector and the colour. Many of these
 * work in place, so the tests copy a table value, pass the copy by reference and compare it
 * afterwards. Exact comparison is used where rounding error is not acceptable, a tolerance
 * elsewhere.
 */
#include "saver/camera/math_helpers.h"
#include "saver/camera/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Clamp, TableOfCases) {
    struct Case {
        double v, lo, hi, expected;
    } cases[] = {{1.5, 0, 1, 1}, {-0.2, 0, 1, 0}, {0.5, 0, 1, 0.5}, {1, 0, 1, 1}, {-3, -3, 3, -3}};
    for (const auto& c : cases) {
        double v = c.v;
        clamp(v, c.lo, c.hi);
        EXPECT_EQ(v, c.expected) << c.v;
    }
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so it must come through unchanged rather than become a
    // bound.
    clamp(nan, 0, 1);
    EXPECT_TRUE(std::isnan(nan));
    int i = 12;
    clampInt(i, 0, 10);
    EXPECT_EQ(i, 10);
}

TEST(WrapRange, BringsValuesIntoInclusiveBounds) {
    struct Case {
        // 725 loses two turns and gives 5, -10 gains one and gives 350; 360 stays 360 because both
        // bounds belong to the range.
        double v, expected;
    } cases[] = {{-10, 350}, {725, 5}, {360, 360}, {0, 0}, {-720, 0}, {359.5, 359.5}};
    for (const auto& c : cases) {
        double v = c.v;
        wrapRange(v, 0, 360);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.v;
    }
}

TEST(RoundToInt, HalvesAwayFromZeroAndTinyOrNanToZero) {
    struct Case {
        double x;
        int expected;
    } cases[] = {{0.5, 1},   {-0.5, -1}, {0.000005, 0},  {1.49, 1}, {2.5, 3},
                 {-2.5, -3}, {1.5, 2},   {-0.000005, 0}, {1e-5, 0}, {-1.4, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt(c.x), c.expected) << c.x;
    }
    // Converting NaN to int is undefined in C++, so the helper must settle this case before any
    // cast.
    EXPECT_EQ(roundToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(DegToRad, UsesPiAsTheSaverAlwaysHas) {
    // The shorter constant differs from M_PI by about 5e-8, which this comparison would notice.
    EXPECT_DOUBLE_EQ(degToRad(180), 3.1415927);
}

TEST(RollUpVector, ExactAtQuadrantsAndRightEverywhere) {
    struct Case {
        double angle, ux, uy;
    } exact[] = {{0, 0, -1}, {90, 1, 0}, {180, 0, 1}, {270, -1, 0}};
    for (const auto& c : exact) {
        // 9 cannot occur in a unit vector, so an output left unwritten fails.
        double ux = 9, uy = 9;
        rollUpVector(c.angle, ux, uy);
        EXPECT_EQ(ux, c.ux) << c.angle;
        EXPECT_EQ(uy, c.uy) << c.angle;
    }
    for (double a : {10.0, 100.0, 200.0, 300.0, 450.0, -30.0}) {
        double ux, uy;
        rollUpVector(a, ux, uy);
        EXPECT_NEAR(ux, std::sin(a * M_PI / 180), 1e-6) << a;
        EXPECT_NEAR(uy, -std::cos(a * M_PI / 180), 1e-6) << a;
    }
}

TEST(VectorsAndColours, OperationsInPlace) {
    Vec3 v(3, 4, 0);
    EXPECT_EQ(v.length(), 5);
    v.normalize();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    Vec3 w(1, 2, 3);
    // (1, 2, 3) becomes (2, 3, 4), then (2, 3, 0), then (4, 6, 0).
    w += Vec3(1, 1, 1);
    w -= Vec3(0, 0, 4);
    w *= 2;
    EXPECT_EQ(w.x, 4);
    EXPECT_EQ(w.y, 6);
    EXPECT_EQ(w.z, 0);
    w.clampEach(0, 5);
    EXPECT_EQ(w.y, 5);
    float f[3];
    Vec3(0.1, -2, 1e10).toFloat3(f);
    EXPECT_EQ(f[0], 0.1f);
    EXPECT_EQ(f[2], 1e10f);

    Color4 c(1, 0, 0, 0.5);
    c.toGrey();
    EXPECT_DOUBLE_EQ(c.r, 0.3);
    EXPECT_DOUBLE_EQ(c.g, 0.3);
    EXPECT_DOUBLE_EQ(c.b, 0.3);
    EXPECT_EQ(c.a, 0.5);
    Color4 d(2, -1, 0.5, 7);
    // Alpha is clamped along with the colours, whereas toGrey leaves it alone.
    d.clampEach(0, 1);
    EXPECT_EQ(d.r, 1);
    EXPECT_EQ(d.g, 0);
    EXPECT_EQ(d.a, 1);
}

} // namespace
