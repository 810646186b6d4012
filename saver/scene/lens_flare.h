// One lens flare element: a screen sprite kept on the line from its sun through the screen centre,
// tinted by the sun. It ends one walk after its sun has gone.
#pragma once

#include "saver/scene/scene_object.h"

class ScreenSprite;
class Sun;

class LensFlare : public SceneObject {
  public:
    explicit LensFlare(Sun& sun);

    void update() override;
    bool isFinished() override;
    LensFlare* asLensFlare() override { return this; }

    ScreenSprite* sprite = nullptr; // owned by the scene list; finished together with the element
    double axisPos = 0;             // 0 at the sun, 1 at the screen centre
    double intensity = 0;
    double redScale = 0;
    double greenScale = 0;
    double blueScale = 0;
    double fade = 0;
    Sun* source = nullptr; // null once the sun has gone
};
