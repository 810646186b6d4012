#include "saver/scene/screen_sprite.h"

#include "saver/host/screen_info.h"

#include <GL/gl.h>
#include <GL/glu.h>

void ScreenSprite::drawOverlay() {
    if (color.a == 0 || position.x == 0) {
        return;
    }
    // Without a picture size or a screen size there is no aspect ratio to keep.
    if (imageWidth <= 0 || screenInfo.screenHeight <= 0) {
        return;
    }
    const double hw = size * 0.5;
    // The whole primary display's aspect, so that the picture keeps its own on a full screen.
    const double hh =
        imageHeight * hw / imageWidth * screenInfo.screenWidth / screenInfo.screenHeight;
    const double x = position.x;
    const double y = 1 - position.y; // the sprite's y runs down, the drawing's y runs up
    const auto left = static_cast<float>(x - hw);
    const auto right = static_cast<float>(x + hw);
    const auto bottom = static_cast<float>(y - hh);
    const auto top = static_cast<float>(y + hh);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, 1, 0, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4d(color.r, color.g, color.b, color.a);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(left, bottom);
    glTexCoord2f(1, 0);
    glVertex2f(right, bottom);
    glTexCoord2f(1, 1);
    glVertex2f(right, top);
    glTexCoord2f(0, 1);
    glVertex2f(left, top);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}
