// An offscreen desktop OpenGL context (compatibility profile) drawing into a framebuffer object
// of a given size, made current on the calling thread.
#pragma once

#include "platform/egl/offscreen_framebuffer.h"

class HeadlessGlContext {
  public:
    HeadlessGlContext() = default;
    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

    // False when no context can be made; failedCall() then names the call that failed and
    // platformLastError() holds its error code.
    bool create(int width, int height);
    const char* failedCall() const { return failedCall_; }
    void destroy();
    int width() const { return width_; }
    int height() const { return height_; }
    // Reads the framebuffer as RGB rows, top row first.
    void readRgb(unsigned char* pixels) const;

  private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    const char* failedCall_ = nullptr;
    OffscreenFramebuffer framebuffer_;
    int width_ = 0;
    int height_ = 0;
};
