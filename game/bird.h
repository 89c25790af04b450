// The player's bird: a circle at a fixed X that falls, flaps and crashes into pipes.
#pragma once

#include "render/math.h"

struct TBird {
    TVec2 Pos;
    TVec2 Vel;
    float Radius;    // collision radius
    float FlapTime;  // seconds left of the flap pose

    void Init();
    void Update(float dt);
    void Draw() const;
};
