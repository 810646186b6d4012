#include "saver/overlay/font.h"

#include "saver/camera/math_helpers.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/screen_info.h"

#include <GL/gl.h>

#include <cstring>

int fontAdvance = 8;
int fontListCount = 256;
unsigned int fontListBase = 0;

namespace {

constexpr int kCellPixels = 16;
constexpr float kCellUv = 0.0625f; // one cell of the 16 x 16 grid

void drawRun(double x, double y, const Color4& colour, const char* bytes, size_t length) {
    if (fontTexture == -1) {
        return;
    }
    // 4 pixels left of x, so that the glyph in the middle of the first cell starts at x.
    double px = screenInfo.clientWidth * x + (fontAdvance - kCellPixels) * 0.5;
    double py = (1 - y) * screenInfo.clientHeight;
    px = roundToInt(px);
    py = roundToInt(py);
    glColor4d(colour.r, colour.g, colour.b, colour.a);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(fontTexture));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, screenInfo.clientWidth, 0, screenInfo.clientHeight, -1, 1);
    glTranslated(px, py - kCellPixels / 2, 0);
    glListBase(fontListBase);
    glCallLists(static_cast<GLsizei>(length), GL_UNSIGNED_BYTE, bytes);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
}

// Where drawCentredWrapped splits: at the first space from the middle on (n when there is none).
size_t wrapSplit(const char* text, size_t n) {
    size_t i = n / 2;
    while (i < n && text[i] != ' ') {
        ++i;
    }
    return i;
}

void drawCentredRun(double y, const Color4& colour, const char* bytes, size_t length) {
    const double x =
        0.5 - 0.5 * (static_cast<double>(length) * fontAdvance) / screenInfo.clientWidth;
    drawRun(x, y, colour, bytes, length);
}

} // namespace

void buildFontLists() {
    fontListBase = glGenLists(256);
    fontListCount = 256;
    for (int i = 0; i < 256; ++i) {
        const int column = i % 16;
        const int row = i / 16;
        const float u0 = column * kCellUv;
        const float u1 = u0 + kCellUv;
        const float vTop = 1 - row * kCellUv; // the picture is stored bottom row first
        const float vBottom = vTop - kCellUv;
        glNewList(fontListBase + i, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(u0, vBottom);
        glVertex2i(0, 0);
        glTexCoord2f(u1, vBottom);
        glVertex2i(kCellPixels, 0);
        glTexCoord2f(u1, vTop);
        glVertex2i(kCellPixels, kCellPixels);
        glTexCoord2f(u0, vTop);
        glVertex2i(0, kCellPixels);
        glEnd();
        glTranslated(fontAdvance, 0, 0);
        glEndList();
    }
}

void deleteFontLists() {
    if (fontListBase != 0) {
        glDeleteLists(fontListBase, fontListCount);
        fontListBase = 0;
    }
}

void drawText(double x, double y, const Color4& colour, const char* text) {
    drawRun(x, y, colour, text, text == nullptr ? 0 : std::strlen(text));
}

void drawCentred(double y, const Color4& colour, const char* text) {
    drawCentredRun(y, colour, text, text == nullptr ? 0 : std::strlen(text));
}

void drawCentredWrapped(double y, const Color4& colour, const char* text) {
    const size_t n = text == nullptr ? 0 : std::strlen(text);
    if (static_cast<double>(n) * fontAdvance < screenInfo.screenWidth) {
        drawCentredRun(y, colour, text, n);
        return;
    }
    const size_t i = wrapSplit(text, n);
    // The second line keeps the space it was split at.
    const double lineStep = static_cast<double>(kCellPixels) / screenInfo.screenHeight;
    drawCentredRun(y, colour, text, i);
    drawCentredRun(y + lineStep * 1.05, colour, text + i, n - i);
}

bool centredWrappedFits(const char* text) {
    const size_t n = text == nullptr ? 0 : std::strlen(text);
    const auto fits = [](size_t length) {
        return static_cast<double>(length) * fontAdvance <= screenInfo.clientWidth;
    };
    if (static_cast<double>(n) * fontAdvance < screenInfo.screenWidth) {
        return fits(n);
    }
    const size_t i = wrapSplit(text, n);
    return fits(i) && fits(n - i);
}
