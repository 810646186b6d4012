// Desktop OpenGL through EGL, the way every EGL host of the saver makes it: the API bound to
// desktop GL and a compatibility-profile context, so that the saver's GL 1.x calls work.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

// Records eglGetError() as the last error (platformLastError) and returns `callName`.
const char* eglCallFailed(const char* callName);

// Initialises `display` and binds desktop OpenGL. Returns the failed call's name, or nullptr; on
// failure the display is terminated again.
const char* initialiseDesktopGl(EGLDisplay display);

// Makes a compatibility-profile context for `config` (EGL_NO_CONFIG_KHR for a context without a
// window surface). Returns the failed call's name, or nullptr.
const char* createDesktopGlContext(EGLDisplay display, EGLConfig config, EGLContext& context);
