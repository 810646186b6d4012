// The fill floor of a frame: the points, lines and textured polygons one saver frame puts on
// the screen, captured once in window coordinates and then drawn bare (no scene logic, no
// matrices, a few array draws), so that a frame's cost can be set beside what filling its pixels
// costs on the same context.
#pragma once

#include <vector>

class FillFloor {
  public:
    // Paints one saver frame in feedback mode and keeps what reached the window.
    void capture(long long frameNanoseconds);
    // Clears and draws the captured primitives; the caller finishes the frame.
    void draw() const;

    int points() const { return static_cast<int>(points_.size() / kStride); }
    int triangles() const { return static_cast<int>(triangles_.size() / kStride / 3); }
    int lines() const { return static_cast<int>(lines_.size() / kStride / 2); }

  private:
    // x, y, z, r, g, b, a, s, t, r, q: one vertex of a GL_3D_COLOR_TEXTURE feedback record.
    static constexpr int kStride = 11;
    void drawArray(const std::vector<float>& vertices, unsigned mode, int first, int count,
                   bool textured) const;

    std::vector<float> points_;
    std::vector<float> lines_;
    std::vector<float> triangles_;
    unsigned texture_ = 0;
    int width_ = 0;
    int height_ = 0;
};
