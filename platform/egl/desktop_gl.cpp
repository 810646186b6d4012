/*
 * Brings up desktop GL in two steps, display first and context second, with both reporting failure
 * through eglCallFailed.
 */
#include "platform/egl/desktop_gl.h"

#include "platform/platform.h"

const char* eglCallFailed(const char* callName) {
    platformSetLastError(static_cast<uint32_t>(eglGetError()));
    return callName;
}

const char* initialiseDesktopGl(EGLDisplay display) {
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        return eglCallFailed("eglInitialize");
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        // Recorded before eglTerminate, because eglGetError tells only of the latest EGL call and
        // a successful terminate would replace the reason.
        const char* failed = eglCallFailed("eglBindAPI");
        eglTerminate(display);
        return failed;
    }
    return nullptr;
}

const char* createDesktopGlContext(EGLDisplay display, EGLConfig config, EGLContext& context) {
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    return context == EGL_NO_CONTEXT ? eglCallFailed("eglCreateContext") : nullptr;
}
