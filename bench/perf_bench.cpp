// perf_bench: the saver's costs beside their floors, measured in one run (scripts/bench.sh).
// Each screen size runs in a child process of its own, so that its peak resident memory and its
// start-up are its own; the parent adds the cloud generator and prints one JSON object on
// standard output and a short table on standard error.
#include "bench/fill_floor.h"
#include "bench/frame_timing.h"
#include "bench/reveal_timing.h"
#include "platform/headless/egl_context.h"
#include "platform/headless/offscreen_start.h"
#include "platform/posix/allocator_tuning.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/host_events.h"
#include "saver/imagery/cloud_generator.h"
#include "saver/imagery/cloud_handover.h"
#include "saver/scene/nebula.h"
#include "saver/scene/star.h"
#include "saver/scene/sun.h"

#include <GL/gl.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int64_t kFrameNanoseconds = 16666667; // every measured frame lasts 1/60 s
// Steps of 0.1 s bring the scene to 20 s in about 200 frames, where steps of 1/60 s would take
// 1200.
constexpr int64_t kWarmUpFrameNanoseconds = 100000000;
constexpr double kWarmUpSeconds = 20; // three nebulae born and mostly faded in, suns about
// 10 rounds of 20 frames give 200 samples of each kind, so the 95th percentile is sample 189 of
// the sorted 0..199 and leaves the ten slowest above it.
constexpr int kRounds = 10;
constexpr int kFramesPerRound = 20;
constexpr uint32_t kSeed = 1;

struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{1920, 1080}, {1280, 720}, {320, 240}};

// The worker idle (image ready) before a timed frame: its CPU time is not the frame's.
bool waitForIdleWorker() {
    const double give_up = wallSeconds() + 60;
    while (cloudState.load(std::memory_order_acquire) != CloudReady) {
        if (wallSeconds() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Drives the scene until 20 s have passed on its own clock and three nebulae are alive, whichever
// comes later. It gives up past 80 s (4 x 20), so a scene that does not get its nebulae ends in
// false and not in an endless loop.
bool warmUp() {
    while (frameClock.secondsSinceStart < kWarmUpSeconds || Nebula::liveCount < 3) {
        if (frameClock.secondsSinceStart > 4 * kWarmUpSeconds) {
            return false;
        }
        // Wait for each cloud image in real time, so the scene depends on driven time alone.
        if (Nebula::liveCount < 3 && !waitForIdleWorker()) {
            return false;
        }
        paintOffscreenFrame(kWarmUpFrameNanoseconds);
        glFinish(); // as a swap would: the driver keeps no backlog of frames
    }
    glFinish();
    return true;
}

// Fills the scene, keeps one of its frames as the fill floor, then times empty, full and bare
// frames on the same context. The full frames move the scene on by 200 / 60, about 3.3 s in all,
// while the floor goes on drawing the frame captured at the start.
int measureFrames(const Size& size) {
    HeadlessGlContext context;
    if (!context.create(size.width, size.height)) {
        return 1;
    }
    startOffscreenSaver(
        {.width = size.width, .height = size.height, .seed = kSeed, .connectionSequence = false});
    if (!warmUp()) {
        std::fprintf(stderr, "perf_bench: the scene did not fill (no cloud images?)\n");
        return 1;
    }
    // Read before the capture, which paints a frame of its own and so moves the scene on.
    const int stars = Star::liveCount;
    const int suns = Sun::liveCount;
    const int nebulae = Nebula::liveCount;
    FillFloor fill;
    fill.capture(kFrameNanoseconds);
    glFinish();
    FrameTimes empty;
    FrameTimes full;
    FrameTimes bare;
    // Interleaved rounds: a load that comes and goes on the machine touches all three alike.
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kFramesPerRound; ++i) {
            empty.begin();
            glClear(GL_COLOR_BUFFER_BIT);
            // Inside the bracket, as in the two loops below: GL may only queue commands, and the
            // clock would otherwise stop before the pixels are drawn.
            glFinish();
            empty.end();
        }
        for (int i = 0; i < kFramesPerRound; ++i) {
            waitForIdleWorker();
            full.begin();
            paintOffscreenFrame(kFrameNanoseconds);
            glFinish();
            full.end();
        }
        for (int i = 0; i < kFramesPerRound; ++i) {
            bare.begin();
            fill.draw();
            glFinish();
            bare.end();
        }
    }
    const TimingSummary fullSummary = full.summary();
    const TimingSummary fillSummary = bare.summary();
    // One object on one line. runAll() cuts off its last brace to add members, so nothing but the
    // newline may follow that brace. A fill median of 0 gives the ratio 0.0 instead of a division
    // by zero; 6 ms over 4 ms gives 1.500.
    std::printf("{\"width\":%d,\"height\":%d,\"scene\":{\"stars\":%d,\"suns\":%d,\"nebulae\":%d,"
                "\"points\":%d,\"triangles\":%d,\"lines\":%d},\"full_frame\":%s,"
                "\"empty_frame\":%s,\"fill_floor\":%s,\"full_over_fill_median_wall\":%.3f}\n",
                size.width, size.height, stars, suns, nebulae, fill.points(), fill.triangles(),
                fill.lines(), toJson(fullSummary).c_str(), toJson(empty.summary()).c_str(),
                toJson(fillSummary).c_str(),
                fillSummary.medianWallMs > 0 ? fullSummary.medianWallMs / fillSummary.medianWallMs
                                             : 0.0);
    hostGlWindowDestroying();
    return 0;
}

// The frames whose instructions callgrind counts (--toggle-collect=*countedFrames*); the driver
// rasterises on this thread when LP_NUM_THREADS is 0, so its work is counted too.
__attribute__((noinline)) void countedFrames(int count) {
    for (int i = 0; i < count; ++i) {
        paintOffscreenFrame(kFrameNanoseconds);
        glFinish();
    }
}

// A scene filled as for --frames, with small cloud pictures so that it fills quickly under
// valgrind, then 30 frames for callgrind: instruction counts are steady on a busy machine.
int countInstructions(const Size& size) {
    HeadlessGlContext context;
    if (!context.create(size.width, size.height)) {
        return 1;
    }
    startOffscreenSaver({.width = size.width,
                         .height = size.height,
                         .seed = kSeed,
                         .maxTextureSize = 256,
                         .connectionSequence = false});
    if (!warmUp()) {
        return 1;
    }
    // The function is kept out of line so that callgrind finds a call of that name to switch
    // counting on and off; the start and the warm-up stay uncounted.
    countedFrames(30);
    hostGlWindowDestroying();
    return 0;
}

// A real start: the connection log first, as `kestrova /s` begins. The floor (`bare`) only makes
// the context and finishes one cleared frame: what any GL program pays before its first picture.
int measureStartUp(const Size& size, bool bare) {
    // Three stretches follow one another: entry to `before` is the context, `before` to `started`
    // the scene, `started` to the print the first frame. Readings of 10.00, 10.05 and 10.25 s give
    // 50 ms and 200 ms for the first two. With `bare` the middle one is close to zero.
    const double entered = wallSeconds();
    const double enteredCpu = processCpuSeconds();
    HeadlessGlContext context;
    if (!context.create(size.width, size.height)) {
        return 1;
    }
    const double before = wallSeconds();
    const double beforeCpu = processCpuSeconds();
    if (!bare) {
        startOffscreenSaver({.width = size.width, .height = size.height, .seed = kSeed});
    }
    const double started = wallSeconds();
    const double startedCpu = processCpuSeconds();
    if (bare) {
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        paintOffscreenFrame(kFrameNanoseconds);
    }
    glFinish();
    std::printf("{\"context_ms\":%.3f,\"init_scene_ms\":%.3f,\"first_frame_ms\":%.3f,"
                "\"context_cpu_ms\":%.3f,\"init_scene_cpu_ms\":%.3f,\"first_frame_cpu_ms\":%.3f,"
                "\"main_cpu_ms\":%.3f}\n",
                (before - entered) * 1000, (started - before) * 1000,
                (wallSeconds() - started) * 1000, (beforeCpu - enteredCpu) * 1000,
                (startedCpu - beforeCpu) * 1000, (processCpuSeconds() - startedCpu) * 1000,
                (processCpuSeconds() - enteredCpu) * 1000);
    // The parent stops its clock at the first bytes it reads. Standard output is fully buffered on
    // a pipe, so without the flush they would arrive only at exit, and the teardown below would
    // count as start-up.
    std::fflush(stdout);
    if (!bare) {
        hostGlWindowDestroying();
    }
    return 0;
}

struct ChildResult {
    std::string output;
    // From just before the spawn to the first bytes read, so loading the program is included.
    double secondsToFirstLine = 0;
    long peakResidentKb = 0;
    bool ok = false;
};

// Runs this same program again with a mode and a size such as "1920x1080", and collects its
// standard output through a pipe. Standard error is left alone, so a child's messages appear among
// the parent's. A failed pipe or spawn returns a result whose `ok` is still false.
ChildResult runChild(const char* mode, const Size& size) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        return result;
    }
    const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), const_cast<char*>(mode), const_cast<char*>(sizeText.c_str()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const double start = wallSeconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end: while a writer is open, read() below does
    // not report the end of the output, and the loop would wait for ever.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t got = 0;
    // Drained before the wait: a child that filled the pipe would block in its write and not exit.
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
        if (result.output.empty()) {
            result.secondsToFirstLine = wallSeconds() - start;
        }
        result.output.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4() gives the usage of this child alone; getrusage(RUSAGE_CHILDREN) would report the
    // largest child so far.
    wait4(child, &status, 0, &usage);
    result.peakResidentKb = usage.ru_maxrss;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !result.output.empty();
    // Without the newline the last character is the object's closing brace, which runAll() removes
    // with pop_back().
    while (!result.output.empty() && result.output.back() == '\n') {
        result.output.pop_back();
    }
    return result;
}

struct CloudFigures {
    TimingSummary attempt;
    TimingSummary floor;
};

// Runs in the parent, after the children have exited. With 7 runs the median is sorted sample 3
// (0.5 x 6 + 0.5, cut to a whole number) and the 95th percentile is sample 6 (5.7 + 0.5), simply
// the slowest run.
CloudFigures measureCloud(int side) {
    constexpr int kRuns = 7;
    std::vector<unsigned char> image(static_cast<size_t>(side) * side * 4);
    // One point more than pixels along each side: 1025 x 1025 floats for a 1024-pixel cloud.
    std::vector<float> grid(static_cast<size_t>(side + 1) * (side + 1));
    cloudImageSize = side;
    seedRand15(12345);
    FrameTimes attempt;
    FrameTimes floor;
    for (int run = 0; run < kRuns; ++run) {
        attempt.begin();
        generateCloud(image.data(), side, side, 4, 0.4, 0.55);
        attempt.end();
        // The least any attempt does: write every grid element and every image byte once.
        floor.begin();
        for (float& cell : grid) {
            cell = static_cast<float>(run);
        }
        std::memset(image.data(), 255, image.size());
        // An empty instruction that claims to read both buffers; without it the compiler could
        // drop the writes above as unused.
        __asm__ volatile("" : : "r"(grid.data()), "r"(image.data()) : "memory");
        floor.end();
    }
    return {attempt.summary(), floor.summary()};
}

bool parseSize(const char* text, Size& size) {
    return std::sscanf(text, "%dx%d", &size.width, &size.height) == 2 && size.width > 0 &&
           size.height > 0;
}

// A textual search: each key is looked for, with its quotes and colon, after the end of the one
// before, and the first match wins. "start.parts.context_ms" passes "start":, then "parts":, then
// reads the number behind "context_ms":. The closing quote keeps "start" from matching
// "start_floor". Braces are not followed, so the order of members in the text matters. A missing
// key gives -1.
double field(const std::string& json, const std::string& path) {
    // Finds "a" then "b" for path "a.b": enough for the objects this program writes itself.
    size_t at = 0;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t dot = path.find('.', from);
        std::string key(1, '"');
        key.append(path, from, dot == std::string::npos ? std::string::npos : dot - from);
        key.append("\":");
        at = json.find(key, at);
        if (at == std::string::npos) {
            return -1;
        }
        at += key.size();
        if (dot == std::string::npos) {
            break;
        }
        from = dot + 1;
    }
    return std::strtod(json.c_str() + at, nullptr);
}

void printRow(const char* what, const std::string& json, const char* key) {
    const std::string k = key;
    std::fprintf(stderr, "  %-12s %8.2f %8.2f %8.2f %8.2f\n", what,
                 field(json, k + ".median_wall_ms"), field(json, k + ".p95_wall_ms"),
                 field(json, k + ".median_cpu_ms"), field(json, k + ".p95_cpu_ms"));
}

// Each size takes three children that must succeed and a fourth, for the reveal, that may fail. A
// failed size is reported and left out, the others still run, and the exit code becomes 1.
int runAll() {
    std::string json =
        "{\"frame_seconds\":0.016667,\"seed\":" + std::to_string(kSeed) + ",\"sizes\":[";
    bool ok = true;
    bool first = true;
    for (const Size& size : kSizes) {
        const ChildResult frames = runChild("--frames", size);
        const ChildResult start = runChild("--startup", size);
        const ChildResult startFloor = runChild("--startup-floor", size);
        ok = ok && frames.ok && start.ok && startFloor.ok;
        if (!frames.ok || !start.ok || !startFloor.ok) {
            std::fprintf(stderr, "perf_bench: %dx%d failed\n", size.width, size.height);
            continue;
        }
        char extra[1024];
        std::snprintf(extra, sizeof extra,
                      ",\"peak_resident_mb\":%.1f,\"start\":{\"to_first_frame_ms\":%.1f,"
                      "\"peak_resident_mb\":%.1f,\"parts\":%s},\"start_floor\":{"
                      "\"to_first_frame_ms\":%.1f,\"peak_resident_mb\":%.1f,\"parts\":%s}}",
                      frames.peakResidentKb / 1024.0, start.secondsToFirstLine * 1000,
                      start.peakResidentKb / 1024.0, start.output.c_str(),
                      startFloor.secondsToFirstLine * 1000, startFloor.peakResidentKb / 1024.0,
                      startFloor.output.c_str());
        // Does not touch `ok`: on failure an empty object goes in, and the reveal line of the
        // table shows -1 for its figures.
        const ChildResult reveal = runChild("--reveal", size);
        std::string entry = frames.output;
        // Removes the brace that closes the object, so that more members can follow: {"a":1} is
        // cut to {"a":1 and grows to {"a":1,"b":2}. The same is done again below before the reveal
        // is added.
        entry.pop_back();
        entry += extra;
        entry.pop_back();
        entry += ",\"reveal\":" + (reveal.ok ? reveal.output : std::string("{}")) + "}";
        // The comma depends on what was added, not on the loop's position, so a failed first size
        // does not leave a stray one.
        json += (first ? "" : ",") + entry;
        first = false;
        std::fprintf(stderr, "%dx%d  (ms)     median      p95  cpu med  cpu p95\n", size.width,
                     size.height);
        printRow("full frame", entry, "full_frame");
        printRow("fill floor", entry, "fill_floor");
        printRow("empty frame", entry, "empty_frame");
        // The plain key finds the peak of the --frames child, because that member is written
        // before those inside `start` and `start_floor`.
        std::fprintf(stderr, "  full/fill %.2f  peak %.1f MB\n",
                     field(entry, "full_over_fill_median_wall"), field(entry, "peak_resident_mb"));
        std::fprintf(
            stderr,
            "  start->first frame %.1f ms (floor %.1f): context %.1f, initScene %.1f "
            "(cpu %.1f), first frame %.1f (floor %.1f)\n",
            field(entry, "start.to_first_frame_ms"), field(entry, "start_floor.to_first_frame_ms"),
            field(entry, "start.parts.context_ms"), field(entry, "start.parts.init_scene_ms"),
            field(entry, "start.parts.init_scene_cpu_ms"),
            field(entry, "start.parts.first_frame_ms"),
            field(entry, "start_floor.parts.first_frame_ms"));
        std::fprintf(
            stderr,
            "  reveal at frame %.0f: longest frame of the first second %.2f ms (cpu "
            "%.2f; floor, twice the log's median, %.2f / %.2f); of the scene's first two "
            "seconds %.2f (cpu %.2f; floor, twice the scene's median, %.2f / %.2f)\n",
            field(entry, "reveal.reveal_frame"), field(entry, "reveal.first_second_max_wall_ms"),
            field(entry, "reveal.first_second_max_cpu_ms"),
            field(entry, "reveal.first_second_floor_wall_ms"),
            field(entry, "reveal.first_second_floor_cpu_ms"),
            field(entry, "reveal.scene_two_seconds_max_wall_ms"),
            field(entry, "reveal.scene_two_seconds_max_cpu_ms"),
            field(entry, "reveal.scene_floor_wall_ms"), field(entry, "reveal.scene_floor_cpu_ms"));
    }
    json += "],\"cloud\":{";
    for (int side : {1024, 512}) {
        const CloudFigures cloud = measureCloud(side);
        // The comma is chosen by value, so 1024 has to stay the first side in the list.
        json += (side == 1024 ? "\"" : ",\"") + std::to_string(side) +
                "\":{\"attempt\":" + toJson(cloud.attempt) + ",\"floor\":" + toJson(cloud.floor) +
                "}";
        std::fprintf(stderr, "cloud %4d: attempt %.1f ms (cpu %.1f), floor %.1f ms (cpu %.1f)\n",
                     side, cloud.attempt.medianWallMs, cloud.attempt.medianCpuMs,
                     cloud.floor.medianWallMs, cloud.floor.medianCpuMs);
    }
    json += "}}";
    std::printf("%s\n", json.c_str());
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocatorForFrames(); // as the saver programs do
    Size size{};
    // The child modes. An unknown mode or a size that does not parse falls through to the usage
    // message and exit code 2.
    if (argc == 3 && parseSize(argv[2], size)) {
        if (std::strcmp(argv[1], "--frames") == 0) {
            return measureFrames(size);
        }
        if (std::strcmp(argv[1], "--instructions") == 0) {
            return countInstructions(size);
        }
        if (std::strcmp(argv[1], "--reveal") == 0) {
            HeadlessGlContext context;
            if (!context.create(size.width, size.height)) {
                return 1;
            }
            std::printf("%s\n", measureReveal(size.width, size.height, kSeed).c_str());
            return 0;
        }
        if (std::strcmp(argv[1], "--startup") == 0 ||
            std::strcmp(argv[1], "--startup-floor") == 0) {
            return measureStartUp(size, std::strcmp(argv[1], "--startup-floor") == 0);
        }
    }
    if (argc == 1) {
        return runAll();
    }
    std::fprintf(stderr, "usage: perf_bench (children: --frames WxH | --startup[-floor] WxH | "
                         "--reveal WxH | --instructions WxH)\n");
    return 2;
}
