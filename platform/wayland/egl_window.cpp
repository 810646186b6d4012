#include "platform/wayland/egl_window.h"

#include "platform/egl/desktop_gl.h"
#include "saver/host/diagnostics.h"

#include <wayland-egl.h>

namespace {

EGLDisplay eglDisplay = EGL_NO_DISPLAY;
EGLConfig eglConfig = nullptr;
EGLContext eglContext = EGL_NO_CONTEXT;
EGLSurface eglSurface = EGL_NO_SURFACE;
wl_egl_window* window = nullptr;
wl_surface* drawn = nullptr;

// A failed call's name, or nullptr, turned into the saver's fatal API error.
void check(const char* failedCall) {
    if (failedCall != nullptr) {
        apiCallFailed(failedCall);
    }
}

} // namespace

void createEglContext(wl_display* display) {
    eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY) {
        check(eglCallFailed("eglGetPlatformDisplay"));
    }
    check(initialiseDesktopGl(eglDisplay));
    // As the offscreen renderer's framebuffer: 8 bits a colour and a 24-bit depth buffer (with
    // less depth the scene's sprites would meet at other pixels).
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_WINDOW_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_NONE};
    EGLConfig configs[64];
    EGLint found = 0;
    if (!eglChooseConfig(eglDisplay, wanted, configs, 64, &found) || found < 1) {
        check(eglCallFailed("eglChooseConfig"));
    }
    // An opaque buffer: with alpha the compositor would blend what the scene leaves transparent
    // with the desktop beneath, and the pixels would not be the X11 host's.
    eglConfig = configs[0];
    for (EGLint i = 0; i < found; ++i) {
        EGLint alpha = 0;
        if (eglGetConfigAttrib(eglDisplay, configs[i], EGL_ALPHA_SIZE, &alpha) && alpha == 0) {
            eglConfig = configs[i];
            break;
        }
    }
    check(createDesktopGlContext(eglDisplay, eglConfig, eglContext));
}

void drawInto(wl_surface* surface, int width, int height) {
    if (surface == drawn) {
        wl_egl_window_resize(window, width, height, 0, 0);
        return;
    }
    stopDrawing();
    window = wl_egl_window_create(surface, width, height);
    checkApi(window, "wl_egl_window_create");
    eglSurface = eglCreatePlatformWindowSurface(eglDisplay, eglConfig, window, nullptr);
    if (eglSurface == EGL_NO_SURFACE) {
        check(eglCallFailed("eglCreatePlatformWindowSurface"));
    }
    if (!eglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContext)) {
        check(eglCallFailed("eglMakeCurrent"));
    }
    // Frames are paced by the compositor's frame callbacks, so the swap never waits itself.
    eglSwapInterval(eglDisplay, 0);
    drawn = surface;
}

void stopDrawing() {
    if (drawn == nullptr) {
        return;
    }
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext);
    eglDestroySurface(eglDisplay, eglSurface);
    wl_egl_window_destroy(window);
    eglSurface = EGL_NO_SURFACE;
    window = nullptr;
    drawn = nullptr;
}

wl_surface* drawnSurface() {
    return drawn;
}

bool swapEglBuffers() {
    return eglSwapBuffers(eglDisplay, eglSurface) == EGL_TRUE;
}

bool eglContextCurrent() {
    return eglContext != EGL_NO_CONTEXT && eglGetCurrentContext() == eglContext;
}

void releaseEglContext() {
    if (eglDisplay == EGL_NO_DISPLAY) {
        return;
    }
    stopDrawing();
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglContext != EGL_NO_CONTEXT) {
        eglDestroyContext(eglDisplay, eglContext);
    }
    eglTerminate(eglDisplay);
    eglDisplay = EGL_NO_DISPLAY;
    eglContext = EGL_NO_CONTEXT;
}
