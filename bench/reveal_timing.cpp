/*
 * Drives an offscreen saver frame by frame and times each frame twice, by wall clock and by the
 * CPU time of the calling thread. The index of the first scene frame splits the recorded frames
 * into a log part and a scene part, and medians and longest frames of the two go into one JSON
 * string. The saver is started before the first frame is painted, and its GL window is given up
 * before the numbers are worked out.
 */
#include "bench/reveal_timing.h"

#include "bench/frame_timing.h"
#include "platform/headless/offscreen_start.h"
#include "saver/host/cloud_worker_control.h"
#include "saver/host/frame_clock.h"
#include "saver/host/host_events.h"
#include "saver/overlay/connection_sequence.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// A sixtieth of a second rounded to whole nanoseconds, so the saver's time advances evenly however
// long a frame takes to draw.
constexpr int64_t kFrameNanoseconds = 16666667;
constexpr int kFramesPerSecond = 60;

// Counts only time the calling thread spends running, so waiting and work on other threads show up
// in the wall time alone.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Frame {
    double wallMs;
    double cpuMs; // the frame thread: where the driver builds its shader variants
};

// The range is half-open and cut to the frames there are: with 45 frames, a `to` of 60 stops after
// frame 44. An empty range gives 0.
double longest(const std::vector<Frame>& frames, size_t from, size_t to, double Frame::*field) {
    double most = 0;
    for (size_t i = from; i < std::min(to, frames.size()); ++i) {
        most = std::max(most, frames[i].*field);
    }
    return most;
}

// Needs at least one frame in the range. An even count gives the upper of the two middle values:
// of 4 values, index 2, the third smallest.
double median(const std::vector<Frame>& frames, size_t from, size_t to, double Frame::*field) {
    std::vector<double> values;
    for (size_t i = from; i < std::min(to, frames.size()); ++i) {
        values.push_back(frames[i].*field);
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

std::string measureReveal(int width, int height, unsigned seed) {
    startOffscreenSaver({.width = width, .height = height, .seed = seed});
    std::vector<Frame> frames;
    size_t reveal = 0;
    // Until four seconds of scene have been drawn, at most a minute of saver time.
    while (frames.size() < 60u * kFramesPerSecond &&
           (reveal == 0 || frames.size() < reveal + 4 * kFramesPerSecond)) {
        // The worker's picture made before a frame is timed: its CPU competes for the same cores.
        waitForCloudPicture();
        const double wall = wallSeconds();
        const double cpu = threadCpuSeconds();
        paintOffscreenFrame(kFrameNanoseconds);
        // Waits until the GL has finished the frame, so that its drawing is charged to this frame
        // and not to a later one.
        glFinish();
        frames.push_back({(wallSeconds() - wall) * 1000, (threadCpuSeconds() - cpu) * 1000});
        if (reveal == 0 && connectionFinished()) {
            reveal = frames.size() - 1; // this frame drew the scene first
        }
    }
    hostGlWindowDestroying();
    // Past this point both medians have a frame to work on: the log holds frames 0 to reveal - 1,
    // the scene at least the reveal frame itself.
    if (reveal == 0) {
        return "{}";
    }
    // Each phase beside its own median: the log's frames draw only text, the scene's much more.
    const double logWall = median(frames, 0, reveal, &Frame::wallMs);
    const double logCpu = median(frames, 0, reveal, &Frame::cpuMs);
    const double sceneWall = median(frames, reveal, frames.size(), &Frame::wallMs);
    const double sceneCpu = median(frames, reveal, frames.size(), &Frame::cpuMs);
    std::string around = "[";
    // Up to three frames before the reveal and five after, numbered from -3 to 5. The indexes are
    // unsigned, so a reveal at frame 2 starts at 0 instead of wrapping round.
    for (size_t i = reveal >= 3 ? reveal - 3 : 0; i < std::min(reveal + 6, frames.size()); ++i) {
        char item[96];
        std::snprintf(item, sizeof item, "%s{\"frame\":%d,\"wall_ms\":%.2f,\"cpu_ms\":%.2f}",
                      around.size() > 1 ? "," : "", static_cast<int>(i) - static_cast<int>(reveal),
                      frames[i].wallMs, frames[i].cpuMs);
        around += item;
    }
    around += "]";
    char json[1536];
    std::snprintf(json, sizeof json,
                  "{\"reveal_frame\":%zu,\"log_median_wall_ms\":%.2f,\"log_median_cpu_ms\":%.2f,"
                  "\"scene_median_wall_ms\":%.2f,\"scene_median_cpu_ms\":%.2f,"
                  "\"first_frame_wall_ms\":%.2f,\"first_frame_cpu_ms\":%.2f,"
                  "\"first_second_max_wall_ms\":%.2f,\"first_second_max_cpu_ms\":%.2f,"
                  "\"first_second_floor_wall_ms\":%.2f,\"first_second_floor_cpu_ms\":%.2f,"
                  "\"scene_two_seconds_max_wall_ms\":%.2f,\"scene_two_seconds_max_cpu_ms\":%.2f,"
                  "\"scene_floor_wall_ms\":%.2f,\"scene_floor_cpu_ms\":%.2f,\"around_reveal\":%s}",
                  reveal, logWall, logCpu, sceneWall, sceneCpu, frames[0].wallMs, frames[0].cpuMs,
                  longest(frames, 0, kFramesPerSecond, &Frame::wallMs),
                  longest(frames, 0, kFramesPerSecond, &Frame::cpuMs), 2 * logWall, 2 * logCpu,
                  longest(frames, reveal, reveal + 2 * kFramesPerSecond, &Frame::wallMs),
                  longest(frames, reveal, reveal + 2 * kFramesPerSecond, &Frame::cpuMs),
                  2 * sceneWall, 2 * sceneCpu, around.c_str());
    return json;
}
