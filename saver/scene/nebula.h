// A huge tinted cloud far ahead on the line of flight, made from the cloud worker's latest image.
// It fades in, may flash while far away, fades out as the camera closes in and ends when passed.
#pragma once

#include "saver/camera/vec3.h"
#include "saver/scene/scene_object.h"

#include <cstdint>

class Billboard;

class Nebula : public SceneObject {
  public:
    // Takes over the ready cloud image (upload, tint, coverage) and hands the buffer back.
    Nebula();
    ~Nebula() override;

    void draw() override;
    void update() override;
    bool isFinished() override;

    Billboard* cloud = nullptr; // a scene object of its own; ended with the nebula
    double fade = 0;
    double cloudSize = 0; // half the side of the cloud quad
    Color4 tint;          // 0..255 scale; alpha unused
    uint32_t texture = 0; // owned
    double coverage = 0;
    int32_t flashes = 0;
    int32_t maxFlashes = 0;

    static int liveCount;
    static uint32_t lastSpawnMilliseconds;
};

// Once per frame: a new nebula when an image is ready, there is room (3, or 2 with UseFastCodec)
// and the last one came more than 2000 ms ago.
void spawnNebulae();
