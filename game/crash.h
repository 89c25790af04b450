// Whether the bird has touched a pipe in this round, and where.
#pragma once

#include "render/types.h"

struct TCrash {
    bool Crashed;
    TVec2 Point;

    void Clear();
    void Draw() const;
};

// The burst's own generator: one value in [0, 1) per ray, in steps of 1/32768.
float BurstRandom(uint32_t& state);
