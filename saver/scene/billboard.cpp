/*
 * Draws a textured square whose edges follow the viewer's right and up axes, read back from the
 * current GL matrix, so the camera's model-view matrix must be loaded before the call. Fully
 * transparent squares and those the camera's sphere test rejects cost no drawing.
 */
#include "saver/scene/billboard.h"

#include "saver/camera/camera3d.h"

#include <GL/gl.h>

namespace {
void vertex(const Vec3& p) {
    float v[3];
    p.toFloat3(v);
    glVertex3fv(v);
}

Vec3 corner(const Vec3& centre, double s, const Vec3& right, double r, const Vec3& up, double u) {
    return Vec3(centre.x + s * (r * right.x + u * up.x), centre.y + s * (r * right.y + u * up.y),
                centre.z + s * (r * right.z + u * up.z));
}
} // namespace

void Billboard::render() {
    if (color.a == 0) {
        return;
    }
    // The model-view matrix's rows hold the viewer's right and up vectors.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // GL stores a matrix column by column, so its first row is elements 0, 4 and 8.
    const Vec3 right(m[0], m[4], m[8]);
    const Vec3 up(m[1], m[5], m[9]);
    const Vec3 p = camera.fromEye(position);
    const double s = size;
    const Vec3 c0 = corner(p, s, right, -1, up, -1);
    const Vec3 c1 = corner(p, s, right, 1, up, -1);
    const Vec3 c2 = corner(p, s, right, 1, up, 1);
    const Vec3 c3 = corner(p, s, right, -1, up, 1);
    if (camera.isSphereOutside(position, s)) {
        return;
    }
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    // Switched back on below only if it was on here, so the caller's setting survives.
    if (depthTest) {
        glDisable(GL_DEPTH_TEST);
    }
    glColor4d(color.r, color.g, color.b, color.a);
    // Turns about the z axis through the current origin, not the square's own centre: a square off
    // that axis also swings round it.
    glRotated(angle, 0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    vertex(c0);
    glTexCoord2f(1, 0);
    vertex(c1);
    glTexCoord2f(1, 1);
    vertex(c2);
    glTexCoord2f(0, 1);
    vertex(c3);
    glEnd();
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}
