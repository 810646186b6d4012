/*
 * Creates suns of four kinds, animates their glow and starts their lens flares and route lines. A
 * sun draws through a Billboard that it owns only in the sense of steering it: the scene list
 * deletes both. Update prepares the glow's size and colour; draw renders it and records the screen
 * position and visibility, which the flares and the next update read. When a sun ends, isFinished
 * detaches whatever still points at it.
 */
#include "saver/scene/sun.h"

#include "saver/camera/camera3d.h"
#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"
#include "saver/scene/billboard.h"
#include "saver/scene/lens_flare.h"
#include "saver/scene/lensflaremgr.h"
#include "saver/scene/route_line.h"
#include "saver/scene/sun_texture.h"
#include "saver/settings/settings.h"

#include <cmath>

int Sun::liveCount = 0;
bool Sun::targetRolled = false;
int Sun::targetCount = 0;
uint32_t Sun::lastSpawnMilliseconds = 0;
uint32_t Sun::textureA = 0;
uint32_t Sun::textureB = 0;
// A value outside the range of kinds, such as -1, leaves the choice to chance.
int Sun::forcedKind = -1;

namespace {
constexpr double kFlareDistance = 25000; // lens flares start this far ahead

bool fastCodec() {
    return UseFastCodec.value == 1;
}

// Scales a colour up in small steps until it is bright enough, keeping each component in 0..1.
void brightenTo(Vec3& colour, double minimumLength) {
    // The colour must not be black and the length must be within reach, or this would not end.
    // Clamping shifts the hue towards white: (1, 0.2, 0.2) keeps its red while green and blue grow
    // to about 0.47 for a length of 1.2.
    while (colour.length() < minimumLength) {
        colour *= 1.01;
        colour.clampEach(0, 1);
    }
}
} // namespace

// Must run before the first sun is created, since the constructor takes the texture name from
// here.
void buildSunTextures() {
    buildSunTexture(Sun::textureA, SunGlow::Spiky);
    buildSunTexture(Sun::textureB, SunGlow::Plain);
}

void spawnSuns() {
    if (!Sun::targetRolled) {
        Sun::targetRolled = true;
        Sun::targetCount = rand15() % 7;
    }
    if (randomEventDue(5)) {
        Sun::targetCount = rand15() % kSunCap;
    }
    // The first roll of 0 to 6 thus yields 5 or 6. A lower target removes no suns; it just stops
    // new ones until enough have gone.
    if (Sun::targetCount < 5) {
        Sun::targetCount = 5;
    }
    // Unsigned difference: the millisecond count's wrap after 49.7 days does no harm.
    if (Sun::liveCount<Sun::targetCount&& static_cast<uint32_t>(readMilliseconds() -
                                                                Sun::lastSpawnMilliseconds)> 500) {
        new Sun; // the scene list owns it
        Sun::lastSpawnMilliseconds = readMilliseconds();
    }
}

Sun::Sun() {
    if (rand15() % 75 == 0) {
        kind = Close;
    } else if (rand15() % 110 == 0) {
        kind = Giant;
    } else if (rand15() % 500 == 0) {
        kind = Nova;
    }
    if (forcedKind >= Ordinary && forcedKind <= Nova) {
        kind = static_cast<SunKind>(forcedKind);
    }
    glowSize = randomBetween(5000, 10000) * 0.68;
    switch (kind) {
    case Ordinary:
    case Close: {
        // Separate statements fix the order of the random draws; as arguments of one call their
        // order would be unspecified.
        const double r = randomBetween(0.8, 1);
        const double g = randomBetween(0.8, 1);
        const double b = randomBetween(0.8, 1);
        baseColor.set(r, g, b);
        break;
    }
    case Giant: {
        const double r = randomBetween(0.6, 1);
        const double g = randomBetween(0.2, 0.5);
        const double b = randomBetween(0.2, 0.5);
        baseColor.set(r, g, b);
        brightenTo(baseColor, 1.2);
        glowSize *= randomBetween(1.5, 2.5);
        break;
    }
    case Nova: {
        const double r = randomBetween(0.4, 1);
        const double g = randomBetween(0.4, 1);
        const double b = randomBetween(0.4, 1);
        baseColor.set(r, g, b);
        // Starts opaque, skipping the fade-in that update gives through opacity.
        opacity = 1;
        brightenTo(baseColor, 1.25);
        glowSize *= randomBetween(14, 18);
        break;
    }
    }
    glow = new Billboard;
    glow->size = glowSize;
    glow->color.set(baseColor.x, baseColor.y, baseColor.z, opacity);
    glow->texture = kind == Ordinary ? textureA : textureB;
    place();
    ++liveCount;
    // Must follow place(), because the route copies the sun's position.
    offerToRoute(*this);
}

void Sun::place() {
    double d = randomBetween(45000, 60000);
    if (kind == Giant) {
        d = 100000;
    } else if (kind == Ordinary) {
        d = 80000;
    }
    // Half the view's height at distance d; the limits below are fractions of it and of the half
    // width.
    const double h0 = std::tan(degToRad(camera.fovY * 0.5)) * d;
    const double w0 = (static_cast<double>(screenInfo.clientWidth) / screenInfo.clientHeight) * h0;
    double factor = 0.87;
    if (kind == Ordinary && rand15() % 3 == 0) {
        factor = 0.2;
    }
    double w = factor * w0;
    double h = factor * h0;
    if (kind == Giant && rand15() % 2 == 0) {
        w = 0.15 * w0;
        h = 0.15 * h0;
    }
    // Suns keep out of a small box around the line of flight.
    const double margin = kind == Ordinary ? 0.06 : 0.095;
    double x = 0;
    double y = 0;
    // Ends because the spread exceeds the margin in each case: at least 0.2 against 0.06 for
    // ordinary suns, and 0.15 against 0.095 for giants.
    do {
        x = randomTriangular(-w, w);
        y = randomTriangular(-h, h);
    } while (std::fabs(x) < margin * w0 && std::fabs(y) < margin * h0);
    position.set(x, y, camera.eye.z - d);
}

Sun::~Sun() {
    --liveCount;
}

void Sun::update() {
    const double dt = frameClock.frameSeconds;
    glow->position = position;
    double rate = 0.05;
    double jitter = 1;
    switch (kind) {
    case Ordinary:
    case Close:
        jitter = randomTriangular(0.97, 1.03);
        break;
    case Giant: {
        rate = 0.04;
        const double e = fastCodec() ? 0.01 : 0.04;
        jitter = randomTriangular(1 - e, 1 + e);
        break;
    }
    case Nova:
        rate = 0.25;
        break;
    }
    // Growing from 0 to 1 takes 20 seconds at the default rate, 25 for a giant and 4 for a nova.
    brightness += dt * rate;
    clamp(brightness, 0, 1);
    opacity += dt * 0.15;
    clamp(opacity, 0, 1);
    // Computed from the fixed glowSize, so the jitter does not build up over frames.
    glow->size = glowSize * brightness * jitter;
    Color4 c(baseColor.x, baseColor.y, baseColor.z, opacity);
    if (kind == Giant) { // flickers; baseColor itself stays
        const double s = dt * 2.5;
        c.r += randomTriangular(-s, s);
        c.g += randomTriangular(-s, s);
        c.b += randomTriangular(-s, s);
        c.clampEach(0, 1);
    }
    if (kind == Nova) { // burns out; the glow shows the new colour one frame later
        Vec3 loss = baseColor;
        loss *= 0.4 * brightness * dt;
        baseColor -= loss;
        // The proportional loss alone would only approach black. Below this length a steady 0.15
        // per second is taken off too, and the clamp brings the colour to exactly 0, which
        // isFinished waits for.
        if (baseColor.length() < 0.4) {
            baseColor -= Vec3(dt * 0.15, dt * 0.15, dt * 0.15);
        }
        baseColor.clampEach(0, 1);
    }
    glow->color = c;
    // Uses the visibility found by the last draw. Flares reach or lose the usual 0.1 in 0.15
    // seconds, a giant's 0.25 in 0.375.
    flareStrength += outsideView ? -dt * 2 / 3 : dt * 2 / 3;
    clamp(flareStrength, 0, kind == Giant ? 0.25 : 0.1);
}

void Sun::draw() {
    int passes = 1;
    switch (kind) {
    case Ordinary:
        passes = 1;
        break;
    case Close:
        passes = 2;
        break;
    case Giant:
        passes = 4;
        break;
    case Nova:
        passes = 3;
        break;
    }
    // Giants drop from 4 passes to 3 and novas from 3 to 2; close suns keep their 2.
    if (fastCodec() && passes > 2) {
        --passes;
    }
    for (int i = 0; i < passes; ++i) { // additive blending adds the passes up
        glow->render();
    }
    if (kind == Ordinary) {
        const Color4 kept = glow->color;
        // A third of the alpha on top of the full pass gives about 1.33 times the light. The
        // colour is put back so that another draw before the next update does not divide it again.
        glow->color.a /= 3;
        glow->render();
        glow->color = kept;
    }
    outsideView = false;
    for (const auto& plane : camera.frustum) {
        // A negative value means the sun's centre lies on the outer side of that plane; the glow's
        // size plays no part.
        if (plane[0] * position.x + plane[1] * position.y + plane[2] * position.z + plane[3] < 0) {
            outsideView = true;
            break;
        }
    }
    double projected[3];
    camera.projectToScreen(position, projected);
    screenPos.set(projected[0], projected[1], projected[2]);
    // Comes after screenPos is set, since the row of flares is laid out from it. The flag allows
    // one attempt per sun.
    if (flaresPending && position.z > camera.eye.z - kFlareDistance) {
        spawnLensFlares(*this);
        flaresPending = false;
    }
}

bool Sun::isFinished() {
    // Passed by the camera, or a nova burnt out to black.
    if (!(position.z > camera.eye.z || baseColor.length() == 0)) {
        return false;
    }
    glow->finished = true;
    for (SceneObject* object = sceneList.head(); object != nullptr; object = object->next) {
        LensFlare* flare = object->asLensFlare();
        if (flare != nullptr && flare->source == this) {
            // The list deletes this sun as soon as true is returned, so a flare that kept the
            // pointer would read freed memory in its next update.
            flare->source = nullptr;
        }
    }
    return true;
}
