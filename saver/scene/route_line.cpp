/*
 * Links successive ordinary suns with lines and limits how many exist at once. New suns come in
 * through offerToRoute, which copies positions, so a line and the route's end point outlive the
 * suns they came from. After that the scene list's walk drives each line's fade and removal.
 */
#include "saver/scene/route_line.h"

#include "saver/camera/camera3d.h"
#include "saver/camera/math_helpers.h"
#include "saver/host/frame_clock.h"
#include "saver/scene/sun.h"
#include "saver/settings/settings.h"

#include <GL/gl.h>

#include <algorithm>

int RouteLine::liveCount = 0;
bool RouteLine::routePointSet = false;
Vec3 RouteLine::routePoint;
bool RouteLine::full = false;

void offerToRoute(const Sun& sun) {
    if (SidebandData.value != 1) {
        return;
    }
    const int lines = RouteLine::liveCount;
    if (lines >= 25) {
        RouteLine::full = true;
        return;
    }
    // Between 17 and 24 lines the flag decides: the count may climb to 25, but after that nothing
    // is added until it has dropped to 16. Suns skipped meanwhile do not move routePoint.
    if (lines <= 16) {
        RouteLine::full = false;
    } else if (RouteLine::full) {
        return;
    }
    if (sun.kind != Ordinary) {
        return;
    }
    if (!RouteLine::routePointSet) { // the very first line has both ends at this sun
        RouteLine::routePointSet = true;
        RouteLine::routePoint = sun.position;
    }
    new RouteLine(sun.position, RouteLine::routePoint); // the scene list owns it
    RouteLine::routePoint = sun.position;
}

RouteLine::RouteLine(const Vec3& from_, const Vec3& to_) : from(from_), to(to_) {
    ++liveCount;
}

RouteLine::~RouteLine() {
    --liveCount;
}

void RouteLine::update() {
    fade += frameClock.frameSeconds * 0.35;
    // At 0.35 per second the cap of 0.7 is reached after two seconds.
    clamp(fade, 0, 0.7);
    const double ahead = std::min(camera.eye.z - from.z, camera.eye.z - to.z);
    nearFactor = 1;
    if (ahead < 30000) {
        // With the nearer end 15000 ahead the factor is 0.5, giving at most 0.5 * 0.7 = 0.35
        // alpha. GL clamps a negative alpha to 0.
        nearFactor = ahead / 30000; // negative once the nearer end is behind the camera
    }
}

void RouteLine::draw() {
    Vec3 span = from;
    span -= to;
    // A line this long stays hidden but still counts towards the limit.
    if (span.length() >= 85000) {
        return;
    }
    float a[3];
    float b[3];
    camera.fromEye(from).toFloat3(a);
    camera.fromEye(to).toFloat3(b);
    glColor4f(0.25f, 0.25f, 0.25f, static_cast<float>(nearFactor * fade));
    glPushMatrix();
    glBegin(GL_LINES);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
    glPopMatrix();
}

bool RouteLine::isFinished() {
    return from.z > camera.eye.z && to.z > camera.eye.z;
}
