/*
 * Places, tints and retires one flare element, while a separate sprite does the drawing. The
 * constructor draws the random look, the creator then sets axisPos, and update follows the sun's
 * screen position, colour and flare strength. Clearing source ends the element and its sprite.
 */
#include "saver/scene/lens_flare.h"

#include "saver/camera/math_helpers.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/scene/lensflaremgr.h"
#include "saver/scene/screen_sprite.h"
#include "saver/scene/sun.h"

LensFlare::LensFlare(Sun& sun) : source(&sun) {
    const double spriteSize = randomBetween(0.01, 0.06);
    const FlareImage& image = lensFlareMgr.images[rand15() % LensFlareMgr::kImageCount];
    // Unplaced (x = 0) until the first update, so it draws nothing before then.
    sprite = new ScreenSprite;
    sprite->size = spriteSize;
    sprite->imageWidth = image.width;
    sprite->imageHeight = image.height;
    sprite->texture = image.texture;
    intensity = randomBetween(0.8, 1.2);
    redScale = randomBetween(0.9, 1.1);
    greenScale = randomBetween(0.9, 1.1);
    blueScale = randomBetween(0.9, 1.1);
}

void LensFlare::update() {
    // Half a unit per second, so the fade-in takes two seconds.
    fade += frameClock.frameSeconds * 0.5;
    clamp(fade, 0, 1);
    if (source == nullptr) {
        return; // the sprite keeps its last place and colour
    }
    const Vec3& s = source->screenPos;
    // With the sun at x = 0.2 and axisPos 1.5, x becomes 0.2 + 1.5 * 0.3 = 0.65, beyond the
    // centre.
    sprite->position.set(s.x + axisPos * (0.5 - s.x), s.y + axisPos * (0.5 - s.y),
                         s.z - axisPos * s.z);
    const Vec3& base = source->baseColor;
    Color4 c(base.x * redScale * intensity, base.y * greenScale * intensity,
             base.z * blueScale * intensity, source->flareStrength * source->brightness * fade);
    c.clampEach(0, 1);
    sprite->color = c;
}

bool LensFlare::isFinished() {
    if (source != nullptr) {
        return false;
    }
    // The list deletes this element after true is returned, so the sprite must be told now; the
    // list deletes it separately.
    sprite->finished = true;
    return true;
}
