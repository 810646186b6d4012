/*
 * Flies the camera and gives the rest of the saver its view. resize sets the speed and field of
 * view, which start at zero, so it has to come before the first frame. Each frame, update moves
 * and rolls the camera by the frame time, then apply builds the matrices, loads them into GL and
 * derives the frustum planes. Sphere tests and screen projection use what the last apply left
 * behind.
 */
#include "saver/camera/camera3d.h"

#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

Camera3d camera;

void Camera3d::resize(int width, int height) {
    viewAngle = 150.0;
    speed = 3600.0;
    rollDirection = (rand15() % 2 == 1) ? 1 : -1;
    // A zero height would make the aspect infinite; treat it as one pixel.
    aspect = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
    // A wider window gets a smaller vertical angle: 1920 x 1080 has an aspect of 1.778, which
    // gives 150 / 1.778 = 84.4 degrees.
    fovY = viewAngle / aspect;
}

void Camera3d::update() {
    const double dt = frameClock.frameSeconds;
    eye.z = eye.z - dt * speed;
    target = eye;
    // Only the direction to the target matters, since buildMatrices scales it to length 1.
    target.z = target.z - 1000;
    if (reversalArmed && randomEventDue(15)) {
        rollDirection = -rollDirection;
        reversalArmed = false;
    }
    const double previousRate = rollRate;
    // The rate changes by 0.25 degrees per second each second, so going from rest to the limit of
    // 3 takes 12 seconds.
    rollRate = rollRate + rollDirection * (dt * 0.25);
    clamp(rollRate, -3, 3);
    rollAngle = rollAngle + dt * rollRate;
    // A reversal disarms the next one until the rate has passed through zero. Turned round at a
    // rate of 2, the roll needs 8 seconds to get there. The first update starts from zero and so
    // arms it at once.
    if ((previousRate <= 0 && rollRate >= 0) || (previousRate >= 0 && rollRate <= 0)) {
        reversalArmed = true;
    }
    wrapRange(rollAngle, 0, 360);
    rollUpVector(rollAngle, up.x, up.y);
}

void Camera3d::apply() {
    // Has to come first: the GL loads and extractFrustum below read the matrices it writes.
    buildMatrices();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projectionMatrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(viewMatrix);
    extractFrustum();
    glEnable(GL_DEPTH_TEST);
}

namespace {
void normalise(double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// `out` must not be `a` or `b`, which are still read after its first element is written.
void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
} // namespace

// What gluPerspective and gluLookAt would build, in double, with the eye moved to the origin: the
// eye's translation, which grows without bound, never enters a single-precision GL matrix.
void Camera3d::buildMatrices() {
    double* p = projectionMatrix;
    std::fill(p, p + 16, 0.0);
    p[0] = p[5] = p[10] = p[15] = 1;
    const double half = fovY / 2 * std::numbers::pi / 180;
    const double depth = zFar - zNear;
    const double sine = std::sin(half);
    if (depth != 0 && sine != 0 && aspect != 0) { // gluPerspective leaves the identity then
        const double cotangent = std::cos(half) / sine;
        // Maps a point at -zNear to depth -1 and one at -zFar to +1, once divided by the w that
        // p[11] makes from -z.
        p[0] = cotangent / aspect;
        p[5] = cotangent;
        p[10] = -(zFar + zNear) / depth;
        p[11] = -1;
        p[14] = -2 * zNear * zFar / depth;
        p[15] = 0;
    }
    const Vec3 ahead = fromEye(target);
    double forward[3] = {ahead.x, ahead.y, ahead.z};
    const double upward[3] = {up.x, up.y, up.z};
    normalise(forward);
    double side[3], trueUp[3];
    cross(forward, upward, side);
    normalise(side);
    // Needs no normalising: side and forward are unit vectors at right angles.
    cross(side, forward, trueUp);
    double* m = viewMatrix;
    for (int i = 0; i < 3; ++i) {
        // The three vectors are the rows of the rotation; with column-major storage, a step of 4
        // moves along a row.
        m[4 * i] = side[i];
        m[4 * i + 1] = trueUp[i];
        m[4 * i + 2] = -forward[i];
        m[4 * i + 3] = 0;
    }
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

void Camera3d::extractFrustum() {
    const double* m = viewMatrix;
    const double* p = projectionMatrix;
    double k[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int i = 0; i < 4; ++i) {
                // Projection times view, so that one product takes a point relative to the eye
                // straight to clip space.
                sum += p[4 * i + r] * m[4 * c + i];
            }
            k[4 * c + r] = sum;
        }
    }
    auto row = [&](int r, int i) { return k[4 * i + r]; };
    for (int i = 0; i < 4; ++i) {
        // A point is in view when -w <= x <= w, and likewise for y and z. Each plane is one of
        // these tests written as a value that is not negative inside, such as w - x for the right
        // one.
        frustum[0][i] = row(3, i) - row(0, i);
        frustum[1][i] = row(3, i) + row(0, i);
        frustum[2][i] = row(3, i) + row(1, i);
        frustum[3][i] = row(3, i) - row(1, i);
        frustum[4][i] = row(3, i) + row(2, i);
        frustum[5][i] = row(3, i) - row(2, i);
    }
    // The planes above are for points seen from the eye; moving them back to world
    // coordinates keeps every user's plane test a plain a*x + b*y + c*z + d.
    for (auto& plane : frustum) {
        plane[3] -= plane[0] * eye.x + plane[1] * eye.y + plane[2] * eye.z;
    }
}

bool Camera3d::isSphereOutside(const Vec3& c, double radius) const {
    for (const auto& plane : frustum) {
        // One plane is enough to reject. A sphere near a corner can lie outside the frustum and
        // still pass all six tests, so false does not prove that it is visible.
        if (plane[0] * c.x + plane[1] * c.y + plane[2] * c.z + plane[3] < -radius) {
            return true;
        }
    }
    return false;
}

void Camera3d::projectToScreen(const Vec3& point, double out[3]) const {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Vec3 seen = fromEye(point);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(seen.x, seen.y, seen.z, viewMatrix, projectionMatrix, viewport, &wx, &wy, &wz);
    const double width = screenInfo.clientWidth;
    const double height = screenInfo.clientHeight;
    out[0] = wx / width;
    // GL counts window y from the bottom: in a window 600 high, a wy of 150 gives 0.75 from the
    // top.
    out[1] = (height - wy) / height;
    out[2] = wz;
}
