#include "platform/wayland/scene_framebuffer.h"

#include "platform/egl/offscreen_framebuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

OffscreenFramebuffer picture;
int pictureWidth = 0;
int pictureHeight = 0;

} // namespace

bool sizeSceneFramebuffer(int width, int height) {
    if (picture.framebuffer != 0 && width == pictureWidth && height == pictureHeight) {
        return true;
    }
    deleteSceneFramebuffer();
    const unsigned status = makeOffscreenFramebuffer(width, height, picture);
    pictureWidth = width;
    pictureHeight = height;
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void drawIntoSceneFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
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
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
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
    deleteOffscreenFramebuffer(picture);
    pictureWidth = pictureHeight = 0;
}
