// Whether the bird has touched a pipe in this round, and where.
#pragma once

#include "render/math.h"

struct TCrash {
    bool Crashed;
    TVec2 Point;

    void Clear();
    void Draw() const;
};
