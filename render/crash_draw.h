// Drawing helpers of the crash burst.
#pragma once

#include <cstdint>

// The burst's own generator: one value in [0, 1) per ray, in steps of 1/32768.
float BurstRandom(uint32_t& state);
