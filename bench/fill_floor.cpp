#include "bench/fill_floor.h"

#include "platform/headless/offscreen_start.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

namespace {
constexpr int kFeedbackFloats = 4 << 20;
// Stars are one pixel, or two pixels and smoothed when their drawn size rounds up to 2: one star
// in eleven (sizes are drawn evenly from 0.5 to 1.6). Feedback keeps no point size, so the
// floor draws that share of its points that way.
constexpr int kOneInSmooth = 11;
} // namespace

void FillFloor::capture(long long frameNanoseconds) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width_ = viewport[2];
    height_ = viewport[3];
    std::vector<float> feedback(kFeedbackFloats);
    glFeedbackBuffer(kFeedbackFloats, GL_3D_COLOR_TEXTURE, feedback.data());
    glRenderMode(GL_FEEDBACK);
    paintOffscreenFrame(frameNanoseconds);
    const int used = glRenderMode(GL_RENDER);
    const int stride = kStride;
    for (int i = 0; i < used;) {
        const auto token = static_cast<GLenum>(feedback[i++]);
        const float* vertex = feedback.data() + i;
        switch (token) {
        case GL_POINT_TOKEN:
            points_.insert(points_.end(), vertex, vertex + stride);
            i += stride;
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            lines_.insert(lines_.end(), vertex, vertex + 2 * stride);
            i += 2 * stride;
            break;
        case GL_POLYGON_TOKEN: {
            const int n = static_cast<int>(feedback[i++]);
            const float* first = feedback.data() + i;
            for (int k = 1; k + 1 < n; ++k) { // a fan, as the polygon was clipped
                triangles_.insert(triangles_.end(), first, first + stride);
                triangles_.insert(triangles_.end(), first + k * stride, first + (k + 2) * stride);
            }
            i += n * stride;
            break;
        }
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            i += stride;
            break;
        case GL_PASS_THROUGH_TOKEN:
            i += 1;
            break;
        default:
            i = used; // unknown record: stop rather than misread the rest
            break;
        }
    }
    // Most of a frame's textured area is the nebulae, three views wide: one 1024-pixel alpha
    // texture, sampled as theirs are (linear, no mipmaps), stands for every texture of the frame.
    constexpr int kSide = 1024;
    std::vector<uint8_t> alpha(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            alpha[y * kSide + x] = static_cast<uint8_t>((x ^ y) & 0xff);
        }
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kSide, kSide, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 alpha.data());
}

void FillFloor::drawArray(const std::vector<float>& vertices, unsigned mode, int first, int count,
                          bool textured) const {
    if (count <= 0) {
        return;
    }
    const float* base = vertices.data() + static_cast<size_t>(first) * kStride;
    constexpr int bytes = kStride * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, bytes, base);
    glColorPointer(4, GL_FLOAT, bytes, base + 3);
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, bytes, base + 7);
    }
    glDrawArrays(mode, 0, count);
    if (textured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void FillFloor::draw() const {
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width_, 0, height_, 1, -1); // feedback depth runs 0..1 toward the far plane
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // culled faces were never captured
    const int smoothFrom = points() - points() / kOneInSmooth;
    glPointSize(1);
    drawArray(points_, GL_POINTS, 0, smoothFrom, false);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(2);
    drawArray(points_, GL_POINTS, smoothFrom, points() - smoothFrom, false);
    glDisable(GL_POINT_SMOOTH);
    glPointSize(1);
    drawArray(lines_, GL_LINES, 0, lines() * 2, false);
    drawArray(triangles_, GL_TRIANGLES, 0, triangles() * 3, true);
    glEnable(GL_CULL_FACE);
}
