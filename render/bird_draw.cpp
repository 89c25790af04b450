// The bird figure: body, beak, tail, eye and wing, turned along the bird's speed.
#include "app/game.h"

namespace {

const TColor32 kBlack = 0xFF000000;
const TColor32 kWhite = 0xFFFFFFFF;

// One corner of a piece: a along the forward vector, b along the side vector.
struct TCorner {
    float A;
    float B;
};

// The side term goes on first, then the forward term.
TVec2 FigurePoint(const TVec2& base, const TVec2& f, const TVec2& s, TCorner c) {
    return VecAdd(VecAdd(base, VecScale(s, c.B)), VecScale(f, c.A));
}

void DrawPiece(const TVec2& base, const TVec2& f, const TVec2& s, const TCorner (&c)[4],
               TColor32 color) {
    Game->DrawQuad(FigurePoint(base, f, s, c[0]), FigurePoint(base, f, s, c[1]),
                   FigurePoint(base, f, s, c[2]), FigurePoint(base, f, s, c[3]), color);
}

const TCorner kBeakRim[4] = {{1.05f, 0.55f}, {1.65f, 0.25f}, {1.65f, -0.25f}, {1.05f, -0.55f}};
const TCorner kBeak[4] = {{0.9f, 0.4f}, {1.5f, 0.1f}, {1.5f, -0.1f}, {0.9f, -0.4f}};
const TCorner kTailRim[4] = {{-1.75f, 0.55f}, {-1.05f, 0.35f}, {-1.05f, -0.35f}, {-1.75f, -0.55f}};
const TCorner kTail[4] = {{-1.6f, 0.4f}, {-0.9f, 0.2f}, {-0.9f, -0.2f}, {-1.6f, -0.4f}};
// Relative to the wing's pivot. The two poses mirror each other across the pivot's forward line.
const TCorner kWingRaised[4] = {{-0.3f, 0}, {0.3f, 0}, {0.5f, -0.8f}, {-0.7f, -1.2f}};
const TCorner kWingLowered[4] = {{-0.7f, 1.2f}, {0.5f, 0.8f}, {0.3f, 0}, {-0.3f, 0}};

// Between rounds the wing flutters by itself: raised for ticks 0 to 200 of every 400.
const uint64_t kFlutterPeriod = 400;
const uint64_t kFlutterRaised = 200;

}  // namespace

void TBird::Draw() const {
    // Forward tilts with the vertical speed against a fixed 15 across; side is a quarter turn
    // clockwise, towards the belly of a level bird.
    const TVec2 f = VecNormalize({15.0f, Vel.Y});
    const TVec2 s = {f.Y, -f.X};

    Game->DrawCircle(Pos, 1.15f, kBlack);
    Game->DrawCircle(Pos, 1.0f, RGBA(250, 201, 40, 255));
    DrawPiece(Pos, f, s, kBeakRim, kBlack);
    DrawPiece(Pos, f, s, kBeak, RGBA(232, 55, 39, 255));
    DrawPiece(Pos, f, s, kTailRim, kBlack);
    DrawPiece(Pos, f, s, kTail, RGBA(48, 217, 98, 255));

    const TVec2 eye = FigurePoint(Pos, f, s, {0.4f, -0.4f});
    if (!Game->Crash.Crashed) {
        Game->DrawCircle(eye, 0.65f, kBlack);
        Game->DrawCircle(eye, 0.5f, kWhite);
        Game->DrawCircle(FigurePoint(Pos, f, s, {0.7f, -0.4f}), 0.3f, kBlack);
    } else {
        // The cross keeps to the screen's diagonals however the bird is turned.
        Game->DrawLine(VecAdd(eye, {-0.3f, -0.3f}), VecAdd(eye, {0.3f, 0.3f}), 0.2f, kBlack);
        Game->DrawLine(VecAdd(eye, {0.3f, -0.3f}), VecAdd(eye, {-0.3f, 0.3f}), 0.2f, kBlack);
    }

    bool lowered = false;
    if (FlapTime > 0) {
        lowered = true;
    } else if (!Game->Playing) {
        lowered = GetTickCount64() % kFlutterPeriod > kFlutterRaised;
    }
    const TVec2 pivot = VecAdd(Pos, VecAdd(VecScale(f, -0.6f), VecScale(s, -0.2f)));
    DrawPiece(pivot, f, s, lowered ? kWingLowered : kWingRaised, RGBA(45, 109, 227, 255));
}
