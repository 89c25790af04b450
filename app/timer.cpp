/*
 * Measures a frame from Start to Stop and, once Total reaches Interval, sets Average to the mean
 * in seconds: 50 frames of 20 ms give 0.02.
 */
#include "app/timer.h"

#include "platform/win32.h"

void TTimer::Init(double interval) {
    Interval = interval;
    Average = 0;
    Total = 0;
    StartTick = 0;
    Count = 0;
}

void TTimer::Start() {
    StartTick = GetTickCount64();
}

double TTimer::Stop() {
    uint64_t elapsed = GetTickCount64() - StartTick;
    double result = static_cast<double>(elapsed) * 0.001;
    Total += static_cast<double>(elapsed);
    Count += 1;
    if (Total >= Interval) {
        Average = Total / static_cast<double>(Count) * 0.001;
        Total = 0;
        Count = 0;
    }
    return result;
}
