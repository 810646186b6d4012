#include "saver/overlay/font.h"

#include "saver/camera/math_helpers.h"
#include "saver/host/frame_pipeline.h"
#include "saver/host/screen_info.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

int fontAdvance = 8;
int fontListCount = 256;
unsigned int fontListBase = 0;

namespace {

constexpr int kCellPixels = 16;
constexpr float kCellUv = 0.0625f; // one cell of the 16 x 16 grid
constexpr int kSmallestScreenWidth = 320;
constexpr int kSmallestScreenHeight = 240;

// Linear where texels fall one to a pixel (as text has always been drawn), nearest where a texel
// covers a square of pixels, so that it stays a sharp square instead of blurring into its
// neighbours.
GLint magnificationFilter(int scale) {
    return scale > 1 ? GL_NEAREST : GL_LINEAR;
}

// A glyph square's corner: texture coordinate, then position in font pixels.
struct GlyphCorner {
    float s, t;
    float x, y;
};
std::vector<GlyphCorner> glyphCorners; // cleared, never shrunk: no allocation once warmed up

// The squares that the bytes' display lists draw, pen moving on by the advance, in one draw
// call: the driver's cost of a draw call each character was most of a small window's text.
void drawGlyphs(const char* bytes, size_t length) {
    glyphCorners.clear();
    for (size_t k = 0; k < length; ++k) {
        const int code = static_cast<unsigned char>(bytes[k]);
        const float u0 = static_cast<float>(code % 16) * kCellUv;
        const float u1 = u0 + kCellUv;
        const float vTop = 1 - static_cast<float>(code / 16) * kCellUv;
        const float vBottom = vTop - kCellUv;
        const auto x0 = static_cast<float>(k * fontAdvance);
        const float x1 = x0 + kCellPixels;
        glyphCorners.push_back({u0, vBottom, x0, 0});
        glyphCorners.push_back({u1, vBottom, x1, 0});
        glyphCorners.push_back({u1, vTop, x1, kCellPixels});
        glyphCorners.push_back({u0, vTop, x0, kCellPixels});
    }
    if (glyphCorners.empty()) {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GlyphCorner), &glyphCorners[0].s);
    glVertexPointer(2, GL_FLOAT, sizeof(GlyphCorner), &glyphCorners[0].x);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(glyphCorners.size()));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawRun(double x, double y, const Color4& colour, const char* bytes, size_t length,
             int scale) {
    if (fontTexture == -1) {
        return;
    }
    // 4 font pixels left of x, so that the glyph in the middle of the first cell starts at x.
    double px = screenInfo.clientWidth * x + (fontAdvance - kCellPixels) * 0.5 * scale;
    double py = (1 - y) * screenInfo.clientHeight;
    px = roundToInt(px);
    py = roundToInt(py);
    glColor4d(colour.r, colour.g, colour.b, colour.a);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(fontTexture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnificationFilter(scale));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, screenInfo.clientWidth, 0, screenInfo.clientHeight, -1, 1);
    glTranslated(px, py - kCellPixels * scale / 2, 0);
    if (scale != 1) {
        glScaled(scale, scale, 1); // the lists draw squares and advance in font pixels
    }
    drawGlyphs(bytes, length);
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

double pixelWidth(size_t length, int scale) {
    return static_cast<double>(length) * fontAdvance * scale;
}

void drawCentredRun(double y, const Color4& colour, const char* bytes, size_t length, int scale) {
    const double x = 0.5 - 0.5 * pixelWidth(length, scale) / screenInfo.clientWidth;
    drawRun(x, y, colour, bytes, length, scale);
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

int textScale() {
    const int room = std::min(screenInfo.clientWidth / kSmallestScreenWidth,
                              screenInfo.clientHeight / kSmallestScreenHeight);
    return std::clamp(screenInfo.textScale, 1, std::max(room, 1));
}

double textPixelWidth(size_t length) {
    return pixelWidth(length, textScale());
}

int cellPixels() {
    return kCellPixels * textScale();
}

void drawText(double x, double y, const Color4& colour, const char* text) {
    drawRun(x, y, colour, text, text == nullptr ? 0 : std::strlen(text), textScale());
}

void drawCentred(double y, const Color4& colour, const char* text) {
    drawCentredRun(y, colour, text, text == nullptr ? 0 : std::strlen(text), textScale());
}

void drawCentredWrapped(double y, const Color4& colour, const char* text) {
    const size_t n = text == nullptr ? 0 : std::strlen(text);
    const int scale = textScale();
    if (textPixelWidth(n) < screenInfo.screenWidth) {
        drawCentredRun(y, colour, text, n, scale);
        return;
    }
    const size_t i = wrapSplit(text, n);
    // The second line keeps the space it was split at.
    const double lineStep = static_cast<double>(cellPixels()) / screenInfo.screenHeight;
    drawCentredRun(y, colour, text, i, scale);
    drawCentredRun(y + lineStep * 1.05, colour, text + i, n - i, scale);
}

bool centredWrappedFits(const char* text) {
    const size_t n = text == nullptr ? 0 : std::strlen(text);
    const auto fits = [](size_t length) {
        return textPixelWidth(length) <= screenInfo.clientWidth;
    };
    if (textPixelWidth(n) < screenInfo.screenWidth) {
        return fits(n);
    }
    const size_t i = wrapSplit(text, n);
    return fits(i) && fits(n - i);
}
