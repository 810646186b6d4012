// The single flying camera: straight down -z at constant speed, rolling slowly back and forth.
#pragma once

#include "saver/camera/vec3.h"

class Camera3d {
  public:
    void resize(int width, int height);
    void update();
    void apply();
    // True when the sphere lies wholly outside one of the frustum planes (raw plane values).
    bool isSphereOutside(const Vec3& centre, double radius) const;
    // Window position of a point as fractions from the top left, and its window depth.
    void projectToScreen(const Vec3& point, double out[3]) const;
    // A world point as seen from the eye. The GL view puts the eye at the origin, so everything
    // drawn in the 3-D pass goes through here: single-precision vertices and matrices then keep
    // the same precision however far the camera has flown.
    Vec3 fromEye(const Vec3& point) const {
        return Vec3(point.x - eye.x, point.y - eye.y, point.z - eye.z);
    }

    double viewAngle = 0;
    double fovY = 0;
    double speed = 0;
    double aspect = 0;
    double zNear = 1.0;
    double zFar = 320000.0;
    Vec3 eye;
    Vec3 target;
    Vec3 up{0, 1, 0};
    double frustum[6][4] = {}; // right, left, bottom, top, near, far; not normalised
    double rollAngle = 0;
    bool reversalArmed = false;
    double rollRate = 0;
    int rollDirection = 0;
    // The matrices `apply` loads, kept in double (column-major); the view has the eye at the
    // origin.
    double projectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  private:
    void buildMatrices();
    void extractFrustum();
};

extern Camera3d camera;
