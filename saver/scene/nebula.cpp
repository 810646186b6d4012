#include "saver/scene/nebula.h"

#include "saver/camera/camera3d.h"
#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/scene/billboard.h"
#include "saver/settings/settings.h"

#include <GL/gl.h>

#include <cmath>

int Nebula::liveCount = 0;
uint32_t Nebula::lastSpawnMilliseconds = 0;

namespace {
constexpr double kNearest = 100000; // birth distance ahead of the camera
constexpr double kFarthest = 150000;
constexpr double kFadeInSeconds = 12;
constexpr double kFadeOutDistance = 25000;
constexpr double kFlashNear = 115000; // flashes only while this far ahead ...
constexpr double kFlashFar = 120000;  // ... and not farther
constexpr double kMostFlashingCoverage = 14;
constexpr uint32_t kSpawnSpacingMilliseconds = 2000;

double distanceAhead(const SceneObject& object) {
    return camera.eye.z - object.position.z;
}
} // namespace

void spawnNebulae() {
    const int most = UseFastCodec.value == 1 ? 2 : 3;
    if (cloudState.load(std::memory_order_acquire) != CloudReady || Nebula::liveCount >= most ||
        readMilliseconds() - Nebula::lastSpawnMilliseconds <= kSpawnSpacingMilliseconds) {
        return;
    }
    new Nebula; // the scene list owns it
    Nebula::lastSpawnMilliseconds = readMilliseconds();
}

Nebula::Nebula() {
    // The worker published the image, tint and coverage with its store of "ready".
    tint.set(cloudTint.x, cloudTint.y, cloudTint.z, 0);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const int n = cloudImageSize;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, cloudImage);
    coverage = cloudCoverage;
    publishCloudState(CloudWanted); // the buffer is the worker's again

    const double d = randomBetween(kNearest, kFarthest);
    const double w = screenInfo.clientWidth;
    const double h = screenInfo.clientHeight;
    // Half the view's diagonal at that distance: the square covers the view whatever the roll.
    cloudSize = d * std::tan(degToRad(camera.fovY * 0.5)) * std::sqrt(w * w + h * h) / h;
    position.set(0, 0, camera.eye.z - d);
    cloud = new Billboard; // the scene list owns it too
    cloud->size = cloudSize;
    cloud->texture = texture;
    fade = 0;
    maxFlashes = randomInt(3, 8);
    flashes = 0;
    ++liveCount;
}

Nebula::~Nebula() {
    glDeleteTextures(1, &texture);
    --liveCount;
}

void Nebula::update() {
    cloud->position = position;
    fade += frameClock.frameSeconds / kFadeInSeconds;
    clamp(fade, 0, 1);
    const double ahead = distanceAhead(*this);
    const double nearFactor = ahead < kFadeOutDistance ? ahead / kFadeOutDistance : 1;
    cloud->color.set(tint.r / 255, tint.g / 255, tint.b / 255, nearFactor * fade);
    // The billboard follows the viewer's rolled axes; turning it back keeps the cloud still in
    // the scene, so it turns on the screen with the stars.
    cloud->angle = -camera.rollAngle;
}

void Nebula::draw() {
    cloud->render();
    if (coverage > kMostFlashingCoverage || flashes >= maxFlashes) {
        return;
    }
    const bool due = randomEventDue(0.1); // drawn whenever a flash is still possible
    const double ahead = distanceAhead(*this);
    if (due && kFlashNear < ahead && ahead < kFlashFar) {
        cloud->render(); // a flash: twice the light for one frame ...
        if (rand15() % 8 == 0) {
            cloud->render(); // ... or now and then three times
        }
        ++flashes;
    }
}

bool Nebula::isFinished() {
    if (finished || position.z > camera.eye.z) {
        cloud->finished = true;
        return true;
    }
    return false;
}
