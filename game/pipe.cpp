// Pipe pairs: scrolling, scoring, wrapping round with a new random gap, and the rectangles of
// the two halves that both the collision test and the drawing use.
#include <cmath>

#include "app/game.h"
#include "game/random.h"

namespace {

const float kScrollSpeed = 7.0f;
const float kWrapLine = -21.0f;
const float kWrapDistance = 42.0f;
const double kScoringMargin = 0.1;
const float kHalfLength = 20.0f;

// A draw of (2r - 1) * 4, done in double and kept as a single.
float DrawGapCentre() {
    return static_cast<float>((2.0 * Random() - 1.0) * 4.0);
}

}  // namespace

void TPipe::Init() {
    X = 0;
    GapY = 0;
    GapSize = 5;
    HalfWidth = 1;
}

void TPipe::Update(float dt) {
    if (!Game->Playing) return;
    const float oldX = X;
    X = X - kScrollSpeed * dt;
    // A pipe has passed when its right edge is 0.1 left of the bird's left edge. The margin is
    // taken off in double, which puts the line at -10.6f rather than one step either side.
    const float edge = Game->Bird.Pos.X - Game->Bird.Radius - HalfWidth;
    const float line = static_cast<float>(static_cast<double>(edge) - kScoringMargin);
    if (oldX >= line && X < line) Game->Score = Game->Score + 1;
    if (X < kWrapLine) Respawn();
}

void TPipe::Respawn() {
    // One wrap only: after a very long frame the next frames wrap the pipe again.
    if (X < kWrapLine) X = X + kWrapDistance;
    // The order of the draws is part of the rule: a fixed seed gives the same pipes.
    GapY = DrawGapCentre();
    GapY2 = DrawGapCentre();
    GapSize = static_cast<float>(2.5 * Random() + 6.5);
    Opening = Game->Score >= 11 ? Random(5) == 0 : false;
    Sliding = Game->Score >= 21 ? Random(3) == 0 : false;
}

TRectF TPipe::GetRect(bool upper) const {
    const float birdX = Game->Bird.Pos.X;
    float centre = GapY;
    if (Sliding) {
        const float s = SmoothStep(X - birdX, 6.0f, 8.0f);
        centre = (GapY - GapY2) * s + GapY2;
    }
    float open = 1.0f;
    if (Opening) {
        float d = std::fabs(X - birdX);
        if (d < 3.0f) {
            d = 3.0f;
        } else if (d > 6.0f) {
            d = 6.0f;
        }
        open = 1.0f - (d - 3.0f) / 3.0f;
    }
    const float halfGap = (GapSize * 0.5f) * open;
    if (upper) return {X - HalfWidth, halfGap + centre, X + HalfWidth, centre + kHalfLength};
    return {X - HalfWidth, centre - kHalfLength, X + HalfWidth, centre - halfGap};
}
