// Start-up cost of the two sun glow textures on the offscreen context, beside its floor: uploading
// two ready 256 x 256 pictures with their mipmaps, measured in the same run.
#include "platform/headless/egl_context.h"
#include "saver/host/screen_info.h"
#include "saver/scene/sun.h"
#include "saver/scene/sun_texture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Outlives the benchmarks, but has no GL context until main calls create.
HeadlessGlContext context;

void deleteTextures(GLuint a, GLuint b) {
    const GLuint names[] = {a, b};
    glDeleteTextures(2, names);
}

// The pictures are made outside the loop, so that only the upload, the mipmaps and the deletion
// are timed.
void floorUploadOnly(benchmark::State& state) {
    const auto spiky = sunGlowPixels(256, SunGlow::Spiky);
    const auto plain = sunGlowPixels(256, SunGlow::Plain);
    for (auto _ : state) {
        GLuint names[2];
        glGenTextures(2, names);
        glBindTexture(GL_TEXTURE_2D, names[0]);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE,
                          spiky.data());
        glBindTexture(GL_TEXTURE_2D, names[1]);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE,
                          plain.data());
        // Without this wait the driver could put the upload off beyond the timed iteration.
        glFinish();
        deleteTextures(names[0], names[1]);
    }
}

// Deletes the two textures through the names left in Sun, so that repeated builds do not pile up;
// the floor pays for the same deletion.
void buildBothSunTextures(benchmark::State& state) {
    for (auto _ : state) {
        buildSunTextures();
        glFinish();
        deleteTextures(Sun::textureA, Sun::textureB);
    }
}

// Real time, because the CPU time of this thread would leave out waiting inside glFinish.
BENCHMARK(floorUploadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(buildBothSunTextures)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!context.create(64, 64)) {
        std::fprintf(stderr, "sun_texture_bench: no offscreen GL context\n");
        return 1;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The saver's own start does not run here, so the limit is taken from the context before the
    // benchmarks begin.
    screenInfo.maxTextureSize = maxSize;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
