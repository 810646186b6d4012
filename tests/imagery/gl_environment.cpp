/*
 * Keeps one headless GL context alive for the whole test program through a gtest global
 * environment, and offers helpers that work on it. A test typically calls resetDrawingState,
 * draws, takes a Frame with grabFrame and inspects it directly or through litBox. The helpers need
 * the context to be current, so they belong inside running tests, not in static initializers.
 */
#include "tests/imagery/gl_environment.h"

#include "platform/headless/egl_context.h"
#include "saver/host/screen_info.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

HeadlessGlContext* context = nullptr;

class GlEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        context = new HeadlessGlContext;
        ASSERT_TRUE(context->create(kWindowWidth, kWindowHeight)) << "no headless GL context";
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // Set once here; resetDrawingState does not touch it.
        screenInfo.maxTextureSize = maxSize;
    }
    void TearDown() override {
        delete context;
        context = nullptr;
    }
};

// Registered during static initialization, ahead of RUN_ALL_TESTS. gtest owns the object and
// deletes it, so it must not be freed here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

} // namespace

int Frame::brightest(int x, int y) const {
    const unsigned char* p = at(x, y);
    return std::max({p[0], p[1], p[2]});
}

Frame grabFrame() {
    Frame frame;
    frame.rgb.resize(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3);
    glFinish();
    context->readRgb(frame.rgb.data());
    return frame;
}

Box litBox(const Frame& frame, int threshold) {
    // Starts inside out, so the first lit pixel sets all four sides. If none is lit, right stays
    // -1, below left, and empty() is true.
    Box box{kWindowWidth, kWindowHeight, -1, -1};
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            if (frame.brightest(x, y) > threshold) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

void resetDrawingState() {
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Source times alpha is added to what is there, so overlapping squares brighten each other and
    // the result does not depend on black backgrounds being cut out.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    screenInfo.clientWidth = screenInfo.screenWidth = kWindowWidth;
    screenInfo.clientHeight = screenInfo.screenHeight = kWindowHeight;
}

std::vector<unsigned char> readBoundTexture(int level, int channels) {
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * channels);
    // Rows must be packed tightly to fit the buffer: at the default alignment of 4, a 3-pixel RGB
    // row would take 12 bytes instead of 9. The default is restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                  pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

int boundTextureWidth(int level) {
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

void expectOverlayDrawLeavesProjectionSelectedAndUnchanged(const std::function<void()>& draw) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);
    double before[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    // Selecting the other matrix first means the mode check below can only pass if draw() itself
    // selected the projection.
    glMatrixMode(GL_MODELVIEW);
    draw();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    double after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    // Compares bit for bit, so undoing a transform by its inverse could fail through rounding
    // where a push and pop would not.
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}
