// Route lines: with SidebandData 1, each new ordinary sun is joined to the one before it by a
// faint grey line that fades in, dims as the camera reaches its nearer end and ends once the
// camera has passed both ends.
#pragma once

#include "saver/scene/scene_object.h"

class Sun;

class RouteLine : public SceneObject {
  public:
    RouteLine(const Vec3& from, const Vec3& to);
    ~RouteLine() override;

    void draw() override;
    void update() override;
    bool isFinished() override;

    Vec3 from;
    Vec3 to;
    double fade = 0;
    double nearFactor = 1;

    static int liveCount;
    // The last sun that received a line; unset until the first line.
    static bool routePointSet;
    static Vec3 routePoint;
    // Set at 25 lines; creation resumes only once no more than 16 remain.
    static bool full;
};

// Called by every new sun: adds a line to it when the route takes it.
void offerToRoute(const Sun& sun);
