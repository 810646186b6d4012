/*
 * Keeps one EGL display, config and context for the process and gives each window a surface of
 * that same config, so that the one context can draw into all of them. createEglContext comes
 * first, since the rest relies on the display and config it stores, and releaseEglContext comes
 * last. Changes of drawing target go through makeCurrent. Failures there and during set-up become
 * fatal API errors, while a failed swap is only reported to the caller.
 */
#include "platform/wayland/egl_window.h"

#include "platform/egl/desktop_gl.h"
#include "saver/host/diagnostics.h"

#include <wayland-egl.h>

namespace {

EGLDisplay eglDisplay = EGL_NO_DISPLAY;
EGLConfig eglConfig = nullptr;
EGLContext eglContext = EGL_NO_CONTEXT;

// A failed call's name, or nullptr, turned into the saver's fatal API error.
void check(const char* failedCall) {
    if (failedCall != nullptr) {
        apiCallFailed(failedCall);
    }
}

void makeCurrent(EGLSurface draw, EGLSurface read) {
    // eglMakeCurrent flushes the context that was current even when nothing changes, so a repeated
    // request for the same surfaces stops here.
    if (eglGetCurrentSurface(EGL_DRAW) == draw && eglGetCurrentSurface(EGL_READ) == read &&
        eglGetCurrentContext() == eglContext) {
        return;
    }
    if (!eglMakeCurrent(eglDisplay, draw, read, eglContext)) {
        check(eglCallFailed("eglMakeCurrent"));
    }
}

void makeCurrent(EGLSurface surface) {
    makeCurrent(surface, surface);
}

} // namespace

void createEglContext(wl_display* display) {
    eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY) {
        check(eglCallFailed("eglGetPlatformDisplay"));
    }
    check(initialiseDesktopGl(eglDisplay));
    // As the offscreen renderer's framebuffer: 8 bits a colour and a 24-bit depth buffer (with
    // less depth the scene's sprites would meet at other pixels). A lone output's window is drawn
    // into directly.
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
    // with the desktop beneath.
    eglConfig = configs[0];
    // EGL treats EGL_ALPHA_SIZE as a minimum, so asking for 0 would not keep configs with alpha
    // out; they are told apart here. If each one found has alpha, the first stays chosen.
    for (EGLint i = 0; i < found; ++i) {
        EGLint alpha = 0;
        if (eglGetConfigAttrib(eglDisplay, configs[i], EGL_ALPHA_SIZE, &alpha) && alpha == 0) {
            eglConfig = configs[i];
            break;
        }
    }
    check(createDesktopGlContext(eglDisplay, eglConfig, eglContext));
    // Binding a context without a surface needs EGL 1.5 or the surfaceless-context extension.
    makeCurrent(EGL_NO_SURFACE);
}

void sizeEglWindow(EglWindow& window, wl_surface* surface, int width, int height) {
    if (window.window != nullptr) {
        if (width != window.width || height != window.height) {
            wl_egl_window_resize(window.window, width, height, 0, 0);
        }
    } else {
        window.window = wl_egl_window_create(surface, width, height);
        checkApi(window.window, "wl_egl_window_create");
        window.surface =
            eglCreatePlatformWindowSurface(eglDisplay, eglConfig, window.window, nullptr);
        if (window.surface == EGL_NO_SURFACE) {
            check(eglCallFailed("eglCreatePlatformWindowSurface"));
        }
        // The swap interval applies to the surface that is current, so the new window must be
        // bound before it is set.
        makeCurrent(window.surface);
        // Frames are paced by the compositor's frame callbacks, so the swap never waits itself.
        eglSwapInterval(eglDisplay, 0);
    }
    window.width = width;
    window.height = height;
}

void drawIntoEglWindow(const EglWindow& window) {
    makeCurrent(window.surface);
}

void drawIntoEglWindowFrom(const EglWindow& window, const EglWindow& source) {
    makeCurrent(window.surface, source.surface);
}

bool swapEglWindow(const EglWindow& window) {
    // The swap also commits the Wayland surface, so state set on it beforehand, such as a buffer
    // scale, takes effect with this frame.
    return eglSwapBuffers(eglDisplay, window.surface) == EGL_TRUE;
}

void destroyEglWindow(EglWindow& window) {
    if (window.window == nullptr) {
        return;
    }
    // EGL puts off destroying a surface that is still current, as draw target or as read source,
    // so it is unbound first. The EGL surface then goes before the native window it was made from.
    if (eglGetCurrentSurface(EGL_DRAW) == window.surface ||
        eglGetCurrentSurface(EGL_READ) == window.surface) {
        makeCurrent(EGL_NO_SURFACE);
    }
    eglDestroySurface(eglDisplay, window.surface);
    wl_egl_window_destroy(window.window);
    window = EglWindow{};
}

bool eglContextCurrent() {
    // Without the first test, a thread with no context would match the empty eglContext and count
    // as current.
    return eglContext != EGL_NO_CONTEXT && eglGetCurrentContext() == eglContext;
}

void releaseEglContext() {
    if (eglDisplay == EGL_NO_DISPLAY) {
        return;
    }
    // A context that is still current would only be marked for deletion, so it is unbound before
    // it is destroyed.
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglContext != EGL_NO_CONTEXT) {
        eglDestroyContext(eglDisplay, eglContext);
    }
    eglTerminate(eglDisplay);
    eglDisplay = EGL_NO_DISPLAY;
    eglContext = EGL_NO_CONTEXT;
}
