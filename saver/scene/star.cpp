/*
 * Keeps a constant number of stars streaming past the camera. The field's extent must be computed
 * before the first star is born, because the constructor scatters stars over it and isFinished
 * measures against it. Update sets the two fade factors, isFinished then tests them, and
 * spawnStars replaces what the list has deleted.
 */
#include "saver/scene/star.h"

#include "saver/camera/camera3d.h"
#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"

#include <GL/gl.h>

#include <cmath>

int Star::liveCount = 0;
double Star::starHalfWidth = 0;
double Star::starHalfHeight = 0;
double Star::starFieldRadius = 0;

namespace {
constexpr double kBirthDistance = 80000;
}

void computeStarFieldExtent() {
    const double h0 = std::tan(degToRad(camera.fovY * 0.5)) * kBirthDistance;
    const double w0 = (static_cast<double>(screenInfo.clientWidth) / screenInfo.clientHeight) * h0;
    Star::starFieldRadius = std::sqrt(w0 * w0 + h0 * h0);
    // Half-sides equal to the view's half diagonal make the birth square cover the view at
    // whatever roll.
    Star::starHalfWidth = Star::starHalfHeight = Star::starFieldRadius;
}

void spawnStars() {
    // The constructor raises liveCount, which ends this loop.
    while (Star::liveCount < kStarPopulation) {
        new Star; // the scene list owns it
    }
}

Star::Star() {
    pointSize = randomBetween(0.5, 1.6);
    const double r = randomBetween(0.6, 1);
    const double g = randomBetween(0.6, 1);
    const double b = randomBetween(0.6, 1);
    starColor.set(r, g, b);
    starColor.normalize();
    starColor *= pointSize * 0.5625; // larger points are brighter
    // Brightness used the unrounded size; the drawn size becomes exactly 1 or 2, which the batched
    // drawing matches by equality.
    pointSize = roundToInt(pointSize);
    if (pointSize < 1) {
        pointSize = 1;
    }
    const double x = randomBetween(-starHalfWidth, starHalfWidth);
    const double y = randomBetween(-starHalfHeight, starHalfHeight);
    position.set(x, y, camera.eye.z - kBirthDistance);
    lateral = std::sqrt(x * x + y * y);
    ++liveCount;
}

Star::~Star() {
    --liveCount;
}

void Star::update() {
    if (fade < 1) {
        fade += frameClock.frameSeconds * 0.35;
        if (fade > 1) {
            fade = 1;
        }
    }
    const double ahead = camera.eye.z - position.z;
    if (ahead < 60000) {
        // Falls from 1 at 60000 ahead to 0 at 30000; at 45000 it is 0.5. The clamp to exactly 0 is
        // what isFinished tests for.
        nearFactor = (ahead - 30000) / 30000;
        if (nearFactor < 0) {
            nearFactor = 0;
        }
    }
}

bool Star::isFinished() {
    const double ahead = camera.eye.z - position.z;
    // Past the fade-out, or outside the view cone (the field's radius scaled to this distance).
    return nearFactor == 0 || ahead * 0.0000125 * starFieldRadius < lateral;
}

void Star::render() {
    const bool smooth = pointSize >= 2;
    if (smooth) {
        glEnable(GL_POINT_SMOOTH);
    }
    glPointSize(static_cast<GLfloat>(pointSize));
    glBegin(GL_POINTS);
    glColor4d(starColor.x, starColor.y, starColor.z, nearFactor * fade);
    const Vec3 seen = camera.fromEye(position);
    glVertex3d(seen.x, seen.y, seen.z);
    glEnd();
    if (smooth) {
        glDisable(GL_POINT_SMOOTH);
    }
}
