#include "platform/x11/frame_pacing.h"

namespace {
constexpr double kUnknownRefreshHz = 60;
// Swaps are judged over this many frames: a driver that waits for the retrace cannot deliver
// them in clearly less than that many refresh periods.
constexpr int kSwapsJudged = 30;
constexpr double kFasterThanRetrace = 0.8;
} // namespace

void FramePacer::start(double refreshHz, bool follow) {
    if (!(refreshHz >= 10 && refreshHz <= 1000)) {
        refreshHz = kUnknownRefreshHz;
    }
    period_ = static_cast<int64_t>(1e9 / refreshHz + 0.5);
    follow_ = follow;
    hostPaces_ = false;
    swapsInWindow_ = 0;
    windowStart_ = -1;
    deadline_ = 0;
}

int64_t FramePacer::nextFrameNotBefore(int64_t now) {
    if (!follow_) {
        return 0;
    }
    if (!hostPaces_) {
        if (windowStart_ < 0) {
            windowStart_ = now;
            return 0;
        }
        if (++swapsInWindow_ < kSwapsJudged) {
            return 0;
        }
        const double judged = static_cast<double>(kSwapsJudged) * static_cast<double>(period_);
        hostPaces_ = static_cast<double>(now - windowStart_) < kFasterThanRetrace * judged;
        swapsInWindow_ = 0;
        windowStart_ = now;
        if (!hostPaces_) {
            return 0;
        }
        deadline_ = now;
    }
    // A fixed schedule keeps the average rate exact. A frame up to one period late is made up
    // by starting the next at once; after a longer delay a new schedule begins, so that a stall
    // is never followed by a burst of frames that catch up.
    deadline_ += period_;
    if (deadline_ < now - period_) {
        deadline_ = now;
    }
    return deadline_ > now ? deadline_ : 0;
}
