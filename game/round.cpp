// The round cycle: waiting for the first input, playing until a crash, the crash pause and the
// reset; and the music's pace, which follows the round's intensity and the score.
#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "game/random.h"

namespace {

const float kCrashPause = 2.0f;
const float kIntensityRate = 0.5f;
const float kBasePace = 100.0f;       // song ticks per second at rest
const float kIntensityPace = 100.0f;  // added at full intensity
const int32_t kScorePaceLimit = 100;
// Only a frame weeks long comes to more ticks than this; it is sent as this, carry dropped,
// rather than overflowing the count.
const float kMaxFrameTicks = 1073741824.0f;

const uint8_t kRoundStartProgram = 123;
const uint8_t kRoundStartVelocity = 80;

}  // namespace

void TCrash::Clear() {
    Point = {0, 0};
    Crashed = false;
}

void TGame::Update(float dt) {
    if (Playing && Intensity < 1) {
        Intensity = std::clamp(Intensity + kIntensityRate * dt, 0.0f, 1.0f);
    } else if (!Playing && Intensity > 0) {
        Intensity = std::clamp(Intensity - kIntensityRate * dt, 0.0f, 1.0f);
    }

    // Rounding each frame on its own would lose the music at high frame rates (0.4 ticks a
    // frame rounds to none, every frame), so what the rounding leaves over goes into the next
    // frame's figure.
    const float score = static_cast<float>(std::clamp(Score, 0, kScorePaceLimit));
    const float sum = (score + (kIntensityPace * Intensity + kBasePace)) * dt + TickCarry;
    float ticks = std::nearbyint(sum);
    if (std::fabs(ticks) <= kMaxFrameTicks) {
        TickCarry = sum - ticks;
    } else {
        ticks = ticks > 0 ? kMaxFrameTicks : (ticks < 0 ? -kMaxFrameTicks : 0.0f);
        TickCarry = 0;
    }
    Audio.Advance(static_cast<int32_t>(ticks));

    if (Crash.Crashed) {
        if (RestartTimer > 0) RestartTimer = RestartTimer - dt;
        if (RestartTimer <= 0) Reset();
    }
    if (!Playing && KeyPressed()) Playing = true;
    if (!Crash.Crashed) {
        for (TPipe& pipe : Pipes) pipe.Update(dt);
    }
    Bird.Update(dt);
}

void TGame::Reset() {
    if (Score > HighScore) HighScore = Score;
    Playing = false;
    Score = 0;
    Bird.Init();
    Crash.Clear();
    for (int i = 0; i < 6; ++i) {
        Pipes[i].Init();
        Pipes[i].X = 21.0f + 7.0f * static_cast<float>(i);
        Pipes[i].Respawn();
    }
    const uint8_t note = static_cast<uint8_t>(50 + Random(20));
    Audio.PlayNote(kRoundStartProgram, note, kRoundStartVelocity);
    RestartTimer = kCrashPause;
}
