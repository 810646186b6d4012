// A square in the scene that always faces the viewer (a sun's glow, a nebula's cloud). It never
// draws itself: its owner calls render during the 3-D pass, as often as it likes.
#pragma once

#include "saver/scene/textured_object.h"

class Billboard : public TexturedObject {
  public:
    Billboard() = default;
    void render() override;

    double angle = 0; // degrees about the scene's z axis, applied before the square is drawn
};
