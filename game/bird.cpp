// The bird: gravity, the flap on input with its height-dependent note, the height limits and
// the collision with the pipe halves.
#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "game/random.h"

namespace {

const float kGravity = 100.0f;
const float kFlapSpeed = 25.0f;
const float kFlapPoseTime = 0.1f;
const float kBottom = -11.0f;
const float kTop = 11.0f;

const uint8_t kFlapProgram = 120;
const uint8_t kFlapVelocity = 100;
const uint8_t kCrashProgram = 127;
const uint8_t kCrashVelocity = 85;

// 60 + the height + 10, rounded half-to-even, held to 60..80: a flap from higher up sounds
// higher.
uint8_t FlapNote(float height) {
    const float note = std::nearbyint(height + 10.0f) + 60.0f;
    return static_cast<uint8_t>(std::clamp(note, 60.0f, 80.0f));
}

}  // namespace

void TBird::Init() {
    Pos = {-9, 0};
    Vel = {0, 0};
    Radius = 0.5f;
    FlapTime = 0;
}

void TBird::Update(float dt) {
    if (!Game->Playing) return;
    // Not clamped: it may end slightly below 0 and stay there until the next flap.
    if (FlapTime > 0) FlapTime = FlapTime - dt;
    Vel = VecAdd(Vel, {0, -kGravity * dt});
    if (Game->KeyPressed() && !Game->Crash.Crashed) {
        Vel = {0, kFlapSpeed};
        FlapTime = kFlapPoseTime;
        // The height is still the one the previous frame ended at.
        Game->Audio.PlayNote(kFlapProgram, FlapNote(Pos.Y), kFlapVelocity);
    }
    Pos = VecAdd(Pos, VecScale(Vel, dt));
    // The limits hold the position only: the speed keeps what gravity and flaps made of it.
    Pos.Y = std::max(kBottom, Pos.Y);
    Pos.Y = std::min(kTop, Pos.Y);
    if (Game->Crash.Crashed) return;
    // Lower half before upper, pipe 0 first; only the first contact counts.
    for (const TPipe& pipe : Game->Pipes) {
        for (bool upper : {false, true}) {
            const TVec2 contact = Game->ClosestPoint(Pos, pipe.GetRect(upper));
            if (VecLength(VecSub(contact, Pos)) < Radius) {
                Game->Crash.Crashed = true;
                Game->Crash.Point = contact;
                const uint8_t note = static_cast<uint8_t>(51 + Random(10));
                Game->Audio.PlayNote(kCrashProgram, note, kCrashVelocity);
                return;
            }
        }
    }
}

bool TGame::KeyPressed() const {
    return Window->KeyPressed;
}

TVec2 TGame::ClosestPoint(TVec2 pt, TRectF rect) const {
    TVec2 result = pt;
    if (pt.X < rect.X0) {
        result.X = rect.X0;
    } else if (pt.X > rect.X1) {
        result.X = rect.X1;
    }
    if (pt.Y < rect.Y0) {
        result.Y = rect.Y0;
    } else if (pt.Y > rect.Y1) {
        result.Y = rect.Y1;
    }
    return result;
}
