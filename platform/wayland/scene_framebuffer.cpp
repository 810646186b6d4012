#include "platform/wayland/scene_framebuffer.h"

#include "platform/wayland/egl_window.h"
#include "platform/wayland/wayland_connection.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

wl_surface* pictureSurface = nullptr;
EglWindow picture;

void selectBackBuffers() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

} // namespace

bool sizeSceneFramebuffer(int width, int height) {
    if (picture.window != nullptr && width == picture.width && height == picture.height) {
        return true;
    }
    // Made anew rather than resized: a window that is never swapped would keep its old size.
    deleteSceneFramebuffer();
    pictureSurface = wl_compositor_create_surface(wayland.compositor);
    if (pictureSurface == nullptr) {
        return false;
    }
    sizeEglWindow(picture, pictureSurface, width, height);
    return true;
}

void drawIntoSceneFramebuffer() {
    drawIntoEglWindow(picture);
    selectBackBuffers();
    // The viewport is the context's, not the window's: another window made current may have set
    // it.
    glViewport(0, 0, picture.width, picture.height);
}

void drawIntoWindow(int width, int height) {
    selectBackBuffers();
    glViewport(0, 0, width, height);
}

void copySceneTo(const EglWindow& window, const PixelRect& from, int width, int height) {
    drawIntoEglWindowFrom(window, picture);
    selectBackBuffers();
    // The scene may leave a scissor on, which would clip the copy.
    const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom.
    const int bottom = picture.height - from.y - from.height;
    const bool sameSize = from.width == width && from.height == height;
    glBlitFramebuffer(from.x, bottom, from.x + from.width, bottom + from.height, 0, 0, width,
                      height, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    if (scissored) {
        glEnable(GL_SCISSOR_TEST);
    }
}

void deleteSceneFramebuffer() {
    destroyEglWindow(picture);
    if (pictureSurface != nullptr) {
        wl_surface_destroy(pictureSurface);
        pictureSurface = nullptr;
    }
}
