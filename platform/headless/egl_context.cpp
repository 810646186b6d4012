/*
 * Makes a desktop OpenGL context without a window or surface, on Mesa's surfaceless EGL platform,
 * and draws into a framebuffer object instead. create() goes from display to context to
 * framebuffer and stops at the first step that fails, leaving that call's name in failedCall_. A
 * context_ that is not null marks the object as live, which is what destroy() goes by. readRgb()
 * and destroy() issue GL calls on the current context, so they belong on the thread that called
 * create().
 */
#include "platform/headless/egl_context.h"
#include "platform/egl/desktop_gl.h"
#include "platform/egl/offscreen_framebuffer.h"
#include "platform/headless/keep_gl_driver.h"
#include "platform/platform.h"

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
EGLDisplay surfacelessDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}
} // namespace

HeadlessGlContext::~HeadlessGlContext() {
    destroy();
}

bool HeadlessGlContext::create(int width, int height) {
    EGLDisplay display = surfacelessDisplay();
    failedCall_ = nullptr;
    if (display == EGL_NO_DISPLAY) {
        failedCall_ = eglCallFailed("eglGetPlatformDisplayEXT");
        return false;
    }
    failedCall_ = initialiseDesktopGl(display);
    if (failedCall_ != nullptr) {
        return false;
    }
    EGLContext context = EGL_NO_CONTEXT;
    failedCall_ = createDesktopGlContext(display, EGL_NO_CONFIG_KHR, context);
    if (failedCall_ == nullptr &&
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        failedCall_ = eglCallFailed("eglMakeCurrent");
        eglDestroyContext(display, context);
    }
    if (failedCall_ != nullptr) {
        eglTerminate(display);
        return false;
    }
    keepGlDriverLoaded();
    // Stored before the framebuffer is made, so that destroy() can take everything down if it
    // turns out incomplete.
    display_ = display;
    context_ = context;
    width_ = width;
    height_ = height;

    const unsigned status = makeOffscreenFramebuffer(width, height, framebuffer_);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Here the error code is the framebuffer status, not an EGL error; destroy() leaves
        // failedCall_ as set.
        platformSetLastError(status);
        failedCall_ = "glCheckFramebufferStatus";
        destroy();
        return false;
    }
    glViewport(0, 0, width, height);
    return true;
}

void HeadlessGlContext::destroy() {
    // Makes a second call do nothing: the destructor comes here again after an explicit destroy().
    if (context_ == nullptr) {
        return;
    }
    // Deleting GL objects needs their context current, so this comes before the context is
    // released.
    deleteOffscreenFramebuffer(framebuffer_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
    context_ = nullptr;
    display_ = nullptr;
}

void HeadlessGlContext::readRgb(unsigned char* pixels) const {
    const size_t rowBytes = static_cast<size_t>(width_) * 3;
    std::vector<unsigned char> rows(rowBytes * static_cast<size_t>(height_));
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Packs the rows without padding: with an alignment of 4, a width of 5 would take 16 bytes a
    // row instead of 15 and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    for (int y = 0; y < height_; ++y) { // GL's rows run bottom up
        // With a height of 4, output row 0 comes from GL's row 3 and output row 3 from GL's row 0.
        std::memcpy(pixels + static_cast<size_t>(y) * rowBytes,
                    rows.data() + static_cast<size_t>(height_ - 1 - y) * rowBytes, rowBytes);
    }
}
