#include "saver/camera/camera3d.h"

#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"

#include <GL/gl.h>
#include <GL/glu.h>

Camera3d camera;

void Camera3d::resize(int width, int height) {
    viewAngle = 150.0;
    speed = 3600.0;
    rollDirection = (rand15() % 2 == 1) ? 1 : -1;
    // A zero height would make the aspect infinite; treat it as one pixel.
    aspect = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
    fovY = viewAngle / aspect;
}

void Camera3d::update() {
    const double dt = frameClock.frameSeconds;
    eye.z = eye.z - dt * speed;
    target = eye;
    target.z = target.z - 1000;
    if (reversalArmed && randomEventDue(15)) {
        rollDirection = -rollDirection;
        reversalArmed = false;
    }
    const double previousRate = rollRate;
    rollRate = rollRate + rollDirection * (dt * 0.25);
    clamp(rollRate, -3, 3);
    rollAngle = rollAngle + dt * rollRate;
    if ((previousRate <= 0 && rollRate >= 0) || (previousRate >= 0 && rollRate <= 0)) {
        reversalArmed = true;
    }
    wrapRange(rollAngle, 0, 360);
    rollUpVector(rollAngle, up.x, up.y);
}

void Camera3d::apply() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovY, aspect, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    extractFrustum();
    glEnable(GL_DEPTH_TEST);
}

void Camera3d::extractFrustum() {
    double m[16], p[16], k[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int i = 0; i < 4; ++i) {
                sum += p[4 * i + r] * m[4 * c + i];
            }
            k[4 * c + r] = sum;
        }
    }
    auto row = [&](int r, int i) { return k[4 * i + r]; };
    for (int i = 0; i < 4; ++i) {
        frustum[0][i] = row(3, i) - row(0, i);
        frustum[1][i] = row(3, i) + row(0, i);
        frustum[2][i] = row(3, i) + row(1, i);
        frustum[3][i] = row(3, i) - row(1, i);
        frustum[4][i] = row(3, i) + row(2, i);
        frustum[5][i] = row(3, i) - row(2, i);
    }
}

bool Camera3d::isSphereOutside(const Vec3& c, double radius) const {
    for (const auto& plane : frustum) {
        if (plane[0] * c.x + plane[1] * c.y + plane[2] * c.z + plane[3] < -radius) {
            return true;
        }
    }
    return false;
}

void Camera3d::projectToScreen(const Vec3& point, double out[3]) const {
    GLint viewport[4];
    GLdouble model[16], projection[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(point.x, point.y, point.z, model, projection, viewport, &wx, &wy, &wz);
    const double width = screenInfo.clientWidth;
    const double height = screenInfo.clientHeight;
    out[0] = wx / width;
    out[1] = (height - wy) / height;
    out[2] = wz;
}
