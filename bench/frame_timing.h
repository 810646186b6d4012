// Wall and CPU time of repeated work, summed up as median and 95th percentile.
#pragma once

#include <string>
#include <vector>

struct TimingSummary {
    double medianWallMs = 0;
    double p95WallMs = 0;
    double medianCpuMs = 0;
    double p95CpuMs = 0;
};

class FrameTimes {
  public:
    // Brackets one timed piece of work.
    void begin();
    void end();
    TimingSummary summary() const;

  private:
    double wallStart_ = 0;
    double cpuStart_ = 0;
    std::vector<double> wall_;
    std::vector<double> cpu_;
};

double wallSeconds();
// Every thread of the process: the driver's rasteriser threads work for the frame too.
double processCpuSeconds();
// {"median_wall_ms":…,…} for one summary.
std::string toJson(const TimingSummary& summary);
