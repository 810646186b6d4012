/*
 * Looks for Mesa's software renderer names in GL_RENDERER; a null string, as without a current
 * context, counts as software.
 */
#include "platform/posix/software_renderer.h"

#include <GL/gl.h>

#include <cstring>

bool currentContextIsSoftware() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer == nullptr || std::strstr(renderer, "llvmpipe") != nullptr ||
           std::strstr(renderer, "softpipe") != nullptr ||
           std::strstr(renderer, "swrast") != nullptr;
}
