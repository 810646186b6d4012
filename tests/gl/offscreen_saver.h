// The real saver pipeline on the headless GL context, on driven time, for tests that read
// pixels back. One per test process: the pipeline's start-up runs once per process.
#pragma once

#include "platform/headless/egl_context.h"
#include "platform/headless/offscreen_start.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // top row first
    unsigned char at(int x, int y, int channel) const {
        return rgb[(static_cast<size_t>(y) * width + x) * 3 + channel];
    }
    int brightest(int x, int y) const;
};

class OffscreenSaver {
  public:
    // Makes the context and runs the host's GL-window start-up; the test fails if it cannot.
    explicit OffscreenSaver(const OffscreenStart& start);
    // The 3-D scene alone, from the first frame: no connection log and no text over it.
    OffscreenSaver(int width, int height, uint32_t seed, bool preview = false);
    ~OffscreenSaver();
    // Paints frames of `frameSeconds` each until `seconds` of saver time have passed.
    void runFor(double seconds, double frameSeconds = 0.04);
    void paintOne(double frameSeconds);
    Image grab() const;
    bool ready() const { return ready_; }

  private:
    HeadlessGlContext context_;
    bool ready_ = false;
};
