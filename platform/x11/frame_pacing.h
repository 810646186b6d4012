// Keeps frames at the display's refresh rate where the buffer swap does not wait for the retrace
// (software GL, Xvfb, drivers that ignore the swap interval): drawing frames nobody can see only
// burns a core. The swaps are timed as they happen; while they come faster than the refresh
// period allows, the host waits out the rest of each period itself. Pure arithmetic on a
// monotonic nanosecond clock, so that it can be tested on made-up times.
#pragma once

#include <cstdint>

class FramePacer {
  public:
    // `refreshHz` 0 or unknown counts as 60. `follow` false (VsyncEnabled 0): frames run back to
    // back and nothing is ever waited for.
    void start(double refreshHz, bool follow);
    // Called after each swap at `now`; gives the time before which the next frame should not
    // start, or 0 when it may start at once.
    int64_t nextFrameNotBefore(int64_t now);
    // Whether the swaps were found not to wait, so that the host now paces the frames.
    bool hostPaces() const { return hostPaces_; }
    int64_t period() const { return period_; }

  private:
    int64_t period_ = 0;
    bool follow_ = false;
    bool hostPaces_ = false;
    int swapsInWindow_ = 0;
    int64_t windowStart_ = -1;
    int64_t deadline_ = 0;
};
