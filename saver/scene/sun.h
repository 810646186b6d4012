// Suns: glowing points far ahead that brighten, flicker, set off lens flares when they come near
// and end when the camera passes them. A spawner keeps a varying number of them alive.
#pragma once

#include "saver/scene/scene_object.h"

#include <cstdint>

class Billboard;

enum SunKind : int { Ordinary = 0, Close = 1, Giant = 2, Nova = 3 };

class Sun : public SceneObject {
  public:
    Sun();
    ~Sun() override;

    void draw() override;
    void update() override;
    bool isFinished() override;

    Billboard* glow = nullptr; // owned by the scene list; finished together with the sun
    Vec3 baseColor;
    Vec3 screenPos; // last 3-D pass: x, y from the top left in 0..1, z the window depth
    bool outsideView = false;
    double brightness = 0;
    double flareStrength = 0;
    bool flaresPending = true;
    double glowSize = 0;
    double opacity = 0;
    SunKind kind = Ordinary;

    static int liveCount;
    // The spawner's state.
    static bool targetRolled;
    static int targetCount;
    static uint32_t lastSpawnMilliseconds;
    // Glow textures A (spiky, ordinary suns) and B (plain, the rest); built once at start-up.
    static uint32_t textureA;
    static uint32_t textureB;
    // Tests set a kind here to make every new sun of that kind; the kind rolls are drawn all the
    // same, so the rest of the sequence is unchanged. -1: the rolls decide.
    static int forcedKind;

  private:
    void place();
};

constexpr int kSunCap = 25;

// Once per frame: re-rolls the target now and then and adds at most one sun, 500 ms apart.
void spawnSuns();
// Builds textures A and B, in that order.
void buildSunTextures();
