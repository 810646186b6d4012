// kestrova-render: runs the saver offscreen on driven time and writes its frames as PNG files.
#include "platform/headless/egl_context.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/offscreen_start.h"
#include "platform/headless/png_writer.h"
#include "platform/posix/allocator_tuning.h"
#include "saver/camera/random.h"
#include "saver/host/cloud_worker_control.h"
#include "saver/host/diagnostics.h"
#include "saver/host/host_events.h"
#include "saver/host/screen_info.h"
#include "saver/host/time_source.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The settings of one run, preset to the defaults. A frames value of 0 means that the count is
// derived from seconds; a positive one wins over seconds.
struct Options {
    int width = 1280;
    int height = 720;
    int frames = 0;
    double seconds = 3;
    double frameSeconds = 0.04;
    unsigned seed = 1;
    int every = 1;
    bool preview = false;
    bool connectionSequence = true;
    int textScale = 1;
    std::string out = "frames";
};

void usage() {
    std::fprintf(stderr,
                 "usage: kestrova-render [--size WxH] [--frames N | --seconds S]\n"
                 "                       [--frame-seconds D] [--seed N] [--every K] [--preview]\n"
                 "                       [--skip-connection] [--text-scale N] [--out DIR]\n"
                 "Runs the saver offscreen on driven time (every frame lasts D seconds) and\n"
                 "writes every K-th frame to DIR/frame_NNNNN.png, printing each path.\n"
                 "--skip-connection starts the scene at once instead of after the connection\n"
                 "log (as the setting IPResFailures 947 does).\n"
                 "--text-scale N (1 to 4) draws the text N times larger, as on a display of\n"
                 "N x 96 DPI (default 1).\n");
}

// Fills o from the arguments; false sends main() to the usage text. An option given twice keeps
// its last value, and the ranges are checked once at the end, so the order of the options does not
// matter.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option; null when there is none left.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--preview") {
            o.preview = true;
            continue;
        }
        if (a == "--skip-connection") {
            o.connectionSequence = false;
            continue;
        }
        // Anything but the two switches above needs a value, so an option at the end of the line
        // is refused here.
        if ((v = value()) == nullptr) {
            return false;
        }
        char* end = nullptr;
        if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2) {
                return false;
            }
        } else if (a == "--frames") {
            o.frames = static_cast<int>(std::strtol(v, &end, 10));
        } else if (a == "--seconds") {
            o.seconds = std::strtod(v, &end);
        } else if (a == "--frame-seconds") {
            o.frameSeconds = std::strtod(v, &end);
        } else if (a == "--seed") {
            o.seed = static_cast<unsigned>(std::strtoul(v, &end, 10));
        } else if (a == "--every") {
            o.every = static_cast<int>(std::strtol(v, &end, 10));
        } else if (a == "--text-scale") {
            o.textScale = static_cast<int>(std::strtol(v, &end, 10));
        } else if (a == "--out") {
            o.out = v;
        } else {
            return false;
        }
        // end stays null for --size and --out. For a number it must have reached the end of the
        // text, so 12abc is refused.
        if (end != nullptr && *end != '\0') {
            return false;
        }
    }
    if (o.frames <= 0) {
        // Rounds up, so a started frame counts as a whole one: the defaults give 3 / 0.04 = 75
        // frames, and 1 second at 0.3 gives 4.
        o.frames = static_cast<int>(std::ceil(o.seconds / o.frameSeconds));
    }
    return o.width > 0 && o.height > 0 && o.width <= 16384 && o.height <= 16384 &&
           o.frameSeconds > 0 && o.frames > 0 && o.every > 0 && o.textScale >= 1 &&
           o.textScale <= kMaxTextScale;
}

// CPU time used by the calling thread so far. It stands still while the thread sleeps or waits, so
// the difference of two readings on one thread is the work done between them.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocatorForFrames();
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    // The output folder and its parents are made as needed (a fresh clone has no out/).
    std::error_code made;
    // An existing folder is no error here, and the error code overload reports a failure without
    // throwing. The is_directory test also refuses a path that exists as something else.
    std::filesystem::create_directories(o.out, made);
    if (made || !std::filesystem::is_directory(o.out)) {
        const std::string reason = made ? made.message() : std::string("not a folder");
        std::fprintf(stderr, "kestrova-render: cannot create %s: %s\n", o.out.c_str(),
                     reason.c_str());
        return 1;
    }
    HeadlessGlContext context;
    // The saver's own fatal message for a GL set-up call that fails, named by its EGL call.
    const bool contextMade = context.create(o.width, o.height);
    checkApi(contextMade, context.failedCall());
    // Rounded, not cut off, so that a product just below a whole number does not lose a nanosecond
    // in every frame; 0.04 s becomes 40,000,000 ns.
    const auto frameNanoseconds = static_cast<int64_t>(std::llround(o.frameSeconds * 1e9));
    startOffscreenSaver({.width = o.width,
                         .height = o.height,
                         .seed = o.seed,
                         .preview = o.preview,
                         .connectionSequence = o.connectionSequence,
                         .textScale = o.textScale});

    // One buffer serves all frames; 1280 x 720 takes 2,764,800 bytes. The cast makes the whole
    // product a size_t.
    std::vector<unsigned char> pixels(static_cast<size_t>(o.width) * o.height * 3);
    std::vector<double> frameCosts;
    std::vector<double> frameCpu;       // the whole process: the renderer's own threads work for it
    std::vector<double> frameThreadCpu; // the frame thread alone: the saver's own work
    char path[4096];
    // Ends early, without an error, when the saver asks to close its window.
    for (int frame = 0; frame < o.frames && !headlessCloseRequested(); ++frame) {
        // A picture is ready whenever the scene may take one, so that a run draws the same frames
        // however busy the machine is; the wait is not counted in the frame's cost.
        waitForCloudPicture();
        const auto before = std::chrono::steady_clock::now();
        const std::clock_t cpuBefore = std::clock();
        const double threadBefore = threadCpuSeconds();
        paintOffscreenFrame(frameNanoseconds);
        // Waits until GL has carried out the frame's commands. Without it their cost would fall
        // into a later frame or into readRgb(), outside the measurement.
        glFinish();
        frameCpu.push_back(static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC);
        frameThreadCpu.push_back(threadCpuSeconds() - threadBefore);
        // The three costs are taken before the read-back and the PNG writing, so neither counts
        // towards a frame.
        frameCosts.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        // Skipped frames are still painted and measured, as the scene must advance through them.
        // Counting starts at 1: with --every 3 the files are frame_00003.png, frame_00006.png and
        // so on.
        if ((frame + 1) % o.every != 0) {
            continue;
        }
        context.readRgb(pixels.data());
        std::snprintf(path, sizeof path, "%s/frame_%05d.png", o.out.c_str(), frame + 1);
        if (!writePng(path, o.width, o.height, pixels.data())) {
            std::fprintf(stderr, "kestrova-render: cannot write %s\n", path);
            return 1;
        }
        std::printf("%s\n", path);
        // Lets a program reading the output through a pipe have each path as soon as its file is
        // complete.
        std::fflush(stdout);
    }
    // Comes before context.destroy(), so the saver hears of the end while its GL context is still
    // current.
    hostGlWindowDestroying();
    context.destroy();
    if (!frameCosts.empty()) {
        std::vector<double> sorted = frameCosts;
        std::sort(sorted.begin(), sorted.end());
        // For an even count this is the upper of the two middle values: with 4 frames, the third
        // smallest.
        const double median = sorted[sorted.size() / 2];
        std::fprintf(stderr, "kestrova-render: %zu frames, median %.2f ms (%.1f frames/s)\n",
                     sorted.size(), median * 1000, median > 0 ? 1 / median : 0.0);
        // Each painted frame added one entry to all three lists, so the test on frameCosts covers
        // these two as well. They are sorted separately, so the medians may come from different
        // frames.
        std::sort(frameCpu.begin(), frameCpu.end());
        std::sort(frameThreadCpu.begin(), frameThreadCpu.end());
        std::fprintf(
            stderr, "kestrova-render: median CPU %.3f ms a frame (%.3f ms on the frame thread)\n",
            frameCpu[frameCpu.size() / 2] * 1000, frameThreadCpu[frameThreadCpu.size() / 2] * 1000);
    }
    return 0;
}
