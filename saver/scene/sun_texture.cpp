/*
 * Fills a square with an alpha falloff computed pixel by pixel and hands it to OpenGL with its
 * mipmaps. buildSunTexture picks the side, sunGlowPixels walks the rows, and glowAlpha gives each
 * pixel its value from its distance to the centre. The upload goes to whatever texture is bound,
 * so binding comes first.
 */
#include "saver/scene/sun_texture.h"

#include "saver/camera/math_helpers.h"
#include "saver/imagery/texture_size.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

namespace {
double glowAlpha(int i, int j, int n, SunGlow glow) {
    const double c = n / 2.0;
    const int h = n / 2;
    // The 0.68 keeps the glow wide: u is 0.68 at the middle of an edge and about 0.96 in a corner.
    const double r = std::sqrt((j - c) * (j - c) + (i - c) * (i - c)) * 0.68;
    const double u = r / c;
    double t = (std::exp(5 * (1 - u)) - 1) / std::exp(5.0);
    if (u > 0.5) {
        // Pulls the faint tail down to nothing. At u = 0.68, t drops from about 0.027 to 0.009
        // (alpha 2); in a corner it goes negative and is clamped to 0.
        t -= (u - 0.5) * 0.1;
        clamp(t, 0, 1);
    }
    if (r < 10) {
        t *= 1.025; // a brighter core
    }
    if (glow == SunGlow::Spiky) {
        // Rings one unit of r wide; with r scaled by 0.68 they lie about 29 pixels apart.
        if (static_cast<int>(r) % 20 == 0) {
            t *= 1.05;
        }
        if (i == h) {
            t *= 1.05;
        }
        if (j == h) {
            t *= 1.1;
        }
        // Indices are whole, so this takes differences -1, 0 and 1.
        if (std::abs(j - i) < 1.5) {
            t *= 1.025;
        }
        if (std::abs(j + i - n) < 1.5) {
            t *= 1.025;
        }
    }
    double alpha = t * 255;
    // The boosts can push the centre above 255, which would not fit the caller's byte.
    clamp(alpha, 0, 255);
    return alpha;
}
} // namespace

std::vector<uint8_t> sunGlowPixels(int n, SunGlow glow) {
    std::vector<uint8_t> pixels(static_cast<size_t>(n) * n * 4, 255);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            pixels[(static_cast<size_t>(i) * n + j) * 4 + 3] =
                static_cast<uint8_t>(glowAlpha(i, j, n, glow));
        }
    }
    return pixels;
}

void buildSunTexture(uint32_t& name, SunGlow glow) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Set before the size check, so the caller has a valid name even when nothing is uploaded.
    name = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    const int n = chooseTextureSize(256);
    if (n <= 0) {
        return;
    }
    const std::vector<uint8_t> pixels = sunGlowPixels(n, glow);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A nonzero result is a GLU error; the second try asks for plain four-component storage
    // instead of GL_RGBA8.
    if (gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, n, n, GL_RGBA, GL_UNSIGNED_BYTE,
                          pixels.data()) != 0) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, n, n, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
}
