// Cost of one saver frame on the offscreen context at 1920 x 1080, beside its floor: a frame that
// only clears the picture, measured in the same run.
#include "platform/headless/egl_context.h"
#include "platform/headless/offscreen_start.h"
#include "saver/camera/random.h"
#include "saver/host/host_events.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int64_t kFrameNanoseconds = 16666667;

HeadlessGlContext context;

bool startSaver() {
    if (!context.create(kWidth, kHeight)) {
        return false;
    }
    startOffscreenSaver({.width = kWidth, .height = kHeight, .connectionSequence = false});
    for (int i = 0; i < 300; ++i) { // five seconds in: the field has faded in and spread
        paintOffscreenFrame(kFrameNanoseconds);
    }
    glFinish();
    return true;
}

void floorClearOnly(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
}

void saverFrame(benchmark::State& state) {
    for (auto _ : state) {
        paintOffscreenFrame(kFrameNanoseconds);
        glFinish();
    }
}

BENCHMARK(floorClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(saverFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!startSaver()) {
        std::fprintf(stderr, "frame_bench: no offscreen GL context\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    hostGlWindowDestroying();
    return 0;
}
