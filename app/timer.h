// Frame timing on the millisecond tick counter, with a mean frame time refreshed each interval.
#pragma once

#include <cstdint>

struct TTimer {
    double Interval = 1000;  // ms of frame time gathered before Average is refreshed
    double Average = 0;      // s, mean frame time over the last completed interval
    double Total = 0;        // ms gathered since the last refresh
    uint64_t StartTick = 0;
    uint64_t Count = 0;

    void Init(double interval);
    void Start();
    // Seconds since Start.
    double Stop();
};
