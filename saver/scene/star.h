// The star field: 2500 single points born on a plane far ahead, streaming towards the viewer.
#pragma once

#include "saver/scene/scene_object.h"

class Star : public SceneObject {
  public:
    Star();
    ~Star() override;

    void render() override;
    void update() override;
    bool isFinished() override;
    SceneObject* asStar() override { return this; }

    Vec3 starColor;
    double pointSize = 0;
    double fade = 0;
    double nearFactor = 1;
    double lateral = 0;

    static int liveCount;
    static double starHalfWidth;
    static double starHalfHeight;
    static double starFieldRadius;
};

constexpr int kStarPopulation = 2500;

// Star field size from the camera's fovY and the window's aspect; once at GL set-up.
void computeStarFieldExtent();
// Refills the field to exactly 2500 stars.
void spawnStars();
