// A flat picture laid over the finished image, placed in screen fractions from the top left and
// drawn in the overlay pass (lens flare elements, the preview picture).
#pragma once

#include "saver/scene/textured_object.h"

class ScreenSprite : public TexturedObject {
  public:
    ScreenSprite() = default;
    // Nothing while the alpha or the x of the position is exactly 0 (an owner that has not placed
    // its sprite yet leaves x at 0). Leaves GL_PROJECTION selected.
    void drawOverlay() override;
};
