/*
 * Builds and removes a framebuffer whose colour and depth live in renderbuffers, which can be
 * drawn into and read back but not sampled as textures.
 */
#include "platform/egl/offscreen_framebuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

unsigned makeOffscreenFramebuffer(int width, int height, OffscreenFramebuffer& made) {
    glGenFramebuffers(1, &made.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
    glGenRenderbuffers(1, &made.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, made.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.colour);
    glGenRenderbuffers(1, &made.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, made.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, made.depth);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // An incomplete framebuffer is not cleaned up here: its names stay in `made` for
    // deleteOffscreenFramebuffer.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void deleteOffscreenFramebuffer(OffscreenFramebuffer& made) {
    if (made.framebuffer == 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &made.depth);
    glDeleteRenderbuffers(1, &made.colour);
    glDeleteFramebuffers(1, &made.framebuffer);
    // Zeroed names make a second call return at once. The context that made the objects must be
    // current for the deletion.
    made = {};
}
