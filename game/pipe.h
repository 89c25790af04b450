// One of the six pipe pairs: a column two units wide split by one gap.
#pragma once

#include "render/math.h"

struct TPipe {
    float X;          // centre line
    float GapY;       // gap centre; for a sliding gap, its height while the pipe is far
    float GapSize;    // full height of the gap when open
    float HalfWidth;  // always 1
    float GapY2;      // where a sliding gap moves to as the pipe comes near
    bool Opening;
    bool Sliding;

    void Init();
    void Update(float dt);
    void Respawn();
    // The lower (upper false) or upper half for the current pipe and bird positions.
    TRectF GetRect(bool upper) const;
    void Draw() const;
};
