#include "saver/host/draw_warm_up.h"

#include "saver/host/frame_pipeline.h"
#include "saver/overlay/font.h"
#include "saver/scene/lensflaremgr.h"
#include "saver/scene/star_drawing.h"
#include "saver/scene/sun.h"

#include <GL/gl.h>

namespace {

// Everything is drawn in the middle of a unit view, small and faint: in view, so that the
// driver does all its work, and wiped by the caller's clear.
void unitView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

// A screen sprite's quad: two-component vertices, as ScreenSprite draws them.
void spriteQuad(unsigned texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4d(1, 1, 1, 0.5);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0.4f, 0.4f);
    glTexCoord2f(1, 0);
    glVertex2f(0.6f, 0.4f);
    glTexCoord2f(1, 1);
    glVertex2f(0.6f, 0.6f);
    glTexCoord2f(0, 1);
    glVertex2f(0.4f, 0.6f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// A billboard's quad: three-component vertices, as Billboard draws them.
void billboardQuad(unsigned texture) {
    const float corners[4][3] = {
        {0.4f, 0.4f, 0}, {0.6f, 0.4f, 0}, {0.6f, 0.6f, 0}, {0.4f, 0.6f, 0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4d(1, 1, 1, 0.5);
    glRotated(0, 0, 0, 1);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(uv[i][0], uv[i][1]);
        glVertex3fv(corners[i]);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

// A route line: three-component vertices in one colour.
void routeLine() {
    const float a[3] = {0.4f, 0.5f, 0};
    const float b[3] = {0.6f, 0.5f, 0};
    glColor4f(0.25f, 0.25f, 0.25f, 0.5f);
    glPushMatrix();
    glBegin(GL_LINES);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
    glPopMatrix();
}

} // namespace

void warmUpOverlayDrawing() {
    // Every character once: the driver readies a character's list the first time it is called.
    char line[65];
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 64; ++i) {
            const int code = row * 64 + i;
            line[i] = static_cast<char>(code == 0 ? ' ' : code);
        }
        line[64] = '\0';
        unitView();
        drawText(0.02, 0.1 + 0.1 * row, Color4(1, 1, 1, 1), line);
    }
    unitView();
    for (const FlareImage& image : lensFlareMgr.images) {
        spriteQuad(image.texture);
    }
    if (fontTexture != -1) { // the preview picture is stored as the font picture is
        spriteQuad(static_cast<unsigned>(fontTexture));
    }
    glMatrixMode(GL_MODELVIEW);
}

void warmUpSceneDrawing() {
    unitView();
    warmUpStarDrawing();
    billboardQuad(Sun::textureA);
    billboardQuad(Sun::textureB);
    // A cloud: an alpha texture filtered linearly without mipmaps, as each nebula uploads its own.
    const unsigned char alpha[2 * 2 * 4] = {};
    GLuint cloud = 0;
    glGenTextures(1, &cloud);
    glBindTexture(GL_TEXTURE_2D, cloud);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, alpha);
    billboardQuad(cloud);
    glDeleteTextures(1, &cloud);
    routeLine();
}
