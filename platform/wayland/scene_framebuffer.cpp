#include "platform/wayland/scene_framebuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

GLuint framebuffer = 0;
GLuint colour = 0;
GLuint depth = 0;
int pictureWidth = 0;
int pictureHeight = 0;

} // namespace

bool sizeSceneFramebuffer(int width, int height) {
    if (framebuffer != 0 && width == pictureWidth && height == pictureHeight) {
        return true;
    }
    deleteSceneFramebuffer();
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    pictureWidth = width;
    pictureHeight = height;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void drawIntoSceneFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The viewport is the context's, not the framebuffer's: a window made current may have set it.
    glViewport(0, 0, pictureWidth, pictureHeight);
}

void drawIntoWindow(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, width, height);
}

void copySceneTo(const PixelRect& from, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // The scene may leave a scissor on, which would clip the copy.
    const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom.
    const int bottom = pictureHeight - from.y - from.height;
    const bool sameSize = from.width == width && from.height == height;
    glBlitFramebuffer(from.x, bottom, from.x + from.width, bottom + from.height, 0, 0, width,
                      height, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    if (scissored) {
        glEnable(GL_SCISSOR_TEST);
    }
}

void deleteSceneFramebuffer() {
    if (framebuffer == 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &framebuffer);
    framebuffer = colour = depth = 0;
    pictureWidth = pictureHeight = 0;
}
