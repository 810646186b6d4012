/*
 * Reads the monotonic and process CPU clocks in seconds, keeps one wall and one CPU sample in
 * milliseconds for each begin/end pair, and reduces them on request to medians and 95th
 * percentiles that can be printed as JSON.
 */
#include "bench/frame_timing.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sorts its own copy, so the samples keep the order they were recorded in. The rank is rounded to
// the nearest index, without interpolation: 200 samples at 0.95 give 189.05 + 0.5, so index 189.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}
} // namespace

double wallSeconds() {
    return seconds(CLOCK_MONOTONIC);
}

double processCpuSeconds() {
    return seconds(CLOCK_PROCESS_CPUTIME_ID);
}

void FrameTimes::begin() {
    wallStart_ = wallSeconds();
    cpuStart_ = processCpuSeconds();
}

void FrameTimes::end() {
    wall_.push_back((wallSeconds() - wallStart_) * 1000);
    cpu_.push_back((processCpuSeconds() - cpuStart_) * 1000);
}

TimingSummary FrameTimes::summary() const {
    return {percentile(wall_, 0.5), percentile(wall_, 0.95), percentile(cpu_, 0.5),
            percentile(cpu_, 0.95)};
}

std::string toJson(const TimingSummary& s) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"median_wall_ms\":%.3f,\"p95_wall_ms\":%.3f,\"median_cpu_ms\":%.3f,"
                  "\"p95_cpu_ms\":%.3f}",
                  s.medianWallMs, s.p95WallMs, s.medianCpuMs, s.p95CpuMs);
    return text;
}
