// The common part of the two kinds of textured, coloured square: screen sprites and billboards.
#pragma once

#include "saver/camera/vec3.h"
#include "saver/scene/scene_object.h"

#include <cstdint>

constexpr uint32_t kNoTexture = 0xffffffffu;

class TexturedObject : public SceneObject {
  public:
    Color4 color{1, 1, 1, 1}; // modulates the texture; alpha 0 draws nothing
    // Screen sprite: full width as a fraction of the screen width. Billboard: half the side in
    // scene units.
    double size = 0;
    int32_t imageWidth = 0; // the picture's pixel size (screen sprites keep its aspect ratio)
    int32_t imageHeight = 0;
    uint32_t texture = kNoTexture; // shared, never deleted by the quad

  protected:
    TexturedObject() = default;
};
