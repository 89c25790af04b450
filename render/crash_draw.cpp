// The crash burst: a star of twelve rays round the point of contact, with lengths from a small
// generator that starts afresh in every frame so the star keeps its shape.
#include "render/crash_draw.h"

#include "app/game.h"

namespace {

const int kRays = 12;
const float kSideRadius = 0.6f;
const float kMinLength = 1.5f;
const float kLengthRange = 1.5f;

}  // namespace

float BurstRandom(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 16) & 0x7FFFu) * (1.0f / 32768.0f);
}

void TCrash::Draw() const {
    if (!Crashed) return;
    uint32_t state = 0;
    const TColor32 centre = RGBA(255, 255, 255, 255);
    const TColor32 side = RGBA(252, 246, 121, 255);
    const TColor32 tip = RGBA(250, 154, 45, 255);
    // Half a ray's angle, 15 degrees. The directions come from turning by it again and again,
    // so neighbouring rays share their side corners exactly.
    const TVec2 step = Game->AngleToVec(0.2617994f);
    TVec2 base = {1, 0};
    TVec2 mid = Game->Rotate(base, step);
    TVec2 next = Game->Rotate(mid, step);
    for (int i = 0; i < kRays; ++i) {
        const TVec2 q4 = VecAdd(Point, VecScale(next, kSideRadius));
        const float length = BurstRandom(state) * kLengthRange + kMinLength;
        const TVec2 q3 = VecAdd(Point, VecScale(mid, length));
        const TVec2 q2 = VecAdd(Point, VecScale(base, kSideRadius));
        Game->DrawQuadColors(Point, q2, q3, q4, centre, side, tip, side);
        base = next;
        mid = Game->Rotate(base, step);
        next = Game->Rotate(mid, step);
    }
}
