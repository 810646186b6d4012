// frame_checksums: a checksum of every frame of a seeded run, so that a faster drawing path can be
// shown to draw exactly the same pictures as the one before it (run both builds, compare the
// lines). The cloud worker is waited for before every frame, so that nebulae are born in the same
// frames whatever the machine's load. Usage:
//   frame_checksums WxH SECONDS [--frame-seconds D] [--seed N] [--skip-connection] [--preview]
//                   [--fast-codec] [--text-scale N]
// Prints "frame N CHECKSUM" for every frame and "run CHECKSUM" last.
#include "platform/headless/egl_context.h"
#include "platform/headless/offscreen_start.h"
#include "platform/posix/allocator_tuning.h"
#include "saver/host/cloud_worker_control.h"
#include "saver/host/host_events.h"
#include "saver/settings/settings.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint64_t fnv1a(const unsigned char* bytes, size_t size, uint64_t hash = 1469598103934665603ull) {
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocatorForFrames();
    int width = 0;
    int height = 0;
    if (argc < 3 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: frame_checksums WxH SECONDS [--frame-seconds D] [--seed N] "
                             "[--skip-connection] [--preview] [--fast-codec] [--text-scale N]\n");
        return 2;
    }
    const double seconds = std::strtod(argv[2], nullptr);
    double frameSeconds = 0.04;
    OffscreenStart start{.width = width, .height = height, .seed = 1};
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frame-seconds" && i + 1 < argc) {
            frameSeconds = std::strtod(argv[++i], nullptr);
        } else if (a == "--seed" && i + 1 < argc) {
            start.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--skip-connection") {
            start.connectionSequence = false;
        } else if (a == "--preview") {
            start.preview = true;
        } else if (a == "--text-scale" && i + 1 < argc) {
            start.textScale = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (a == "--fast-codec") {
            UseFastCodec.value = 1;
        }
    }
    // What the settings file of the machine says must not change the pictures.
    ShowTextOverlays.value = 1;
    VideoHz.value = 1;
    UCS.value = 1;
    HeadlessGlContext context;
    if (!context.create(width, height)) {
        std::fprintf(stderr, "frame_checksums: no GL context\n");
        return 1;
    }
    startOffscreenSaver(start);
    const auto frameNanoseconds = static_cast<int64_t>(std::llround(frameSeconds * 1e9));
    const int frames = static_cast<int>(std::lround(seconds / frameSeconds));
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    uint64_t run = 1469598103934665603ull;
    for (int frame = 1; frame <= frames; ++frame) {
        if (!waitForCloudPicture()) {
            std::fprintf(stderr, "frame_checksums: no cloud picture\n");
            return 1;
        }
        paintOffscreenFrame(frameNanoseconds);
        context.readRgb(pixels.data());
        const uint64_t sum = fnv1a(pixels.data(), pixels.size());
        run = fnv1a(reinterpret_cast<const unsigned char*>(&sum), sizeof sum, run);
        std::printf("frame %d %016llx\n", frame, static_cast<unsigned long long>(sum));
    }
    std::printf("run %016llx\n", static_cast<unsigned long long>(run));
    hostGlWindowDestroying();
    return 0;
}
