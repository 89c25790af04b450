// A scripted player on the whole game: the real main loop on the fake platform, input posted as
// key-down messages between frames. It proves that the rules make a playable game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/fake/fake.h"
#include "tests/support/game_fixture.h"

namespace {

using PlayerTest = GameFixture;

const WPARAM kSpaceKey = 0x20;

// The pipe the bird has still to pass, as the player sees it: its two halves.
struct TNextGap {
    float Left;
    float Bottom;
    float Top;
};

TNextGap NextGap() {
    const float birdLeft = Game->Bird.Pos.X - Game->Bird.Radius;
    TNextGap next{std::numeric_limits<float>::max(), 0, 0};
    for (const TPipe& pipe : Game->Pipes) {
        const TRectF lower = pipe.GetRect(false);
        const TRectF upper = pipe.GetRect(true);
        if (lower.X1 >= birdLeft && lower.X0 < next.Left) next = {lower.X0, lower.Y1, upper.Y0};
    }
    return next;
}

// Flap whenever the bird has sunk well below the middle of the next gap.
bool WantsToFlap() {
    const TNextGap gap = NextGap();
    const float middle = (gap.Bottom + gap.Top) * 0.5f;
    return Game->Bird.Pos.Y < middle - 1.5f;
}

TEST_F(PlayerTest, ScriptedPlayerScoresFortyThenCrashesAndTheRoundResets) {
    enum class Phase { Play, Fall, Pause, NextRound, Done };
    const int kTargetScore = 40;
    const uint64_t kFrameMs[3] = {17, 17, 16};  // 1/60 s on average
    const int kFrameLimit = 60 * 60 * 5;

    Phase phase = Phase::Play;
    int frame = 0;
    int bestScore = 0;
    bool passedOpening = false, passedSliding = false;
    int crashScore = -1;
    uint64_t crashTick = 0, resetTick = 0;
    float pipeXAtCrash = 0;
    bool pipesHeld = true;
    int highScoreAtReset = -1, highScoreNextRound = -1;
    bool nextRoundPlaying = false;

    fake::OnSleep([&](DWORD) {
        // Each frame lasts its share of 1/60 s; Sleep has already moved the clock by 1 ms.
        fake::SetTicks(fake::Ticks() + kFrameMs[frame % 3] - 1);
        ++frame;
        bool press = false;
        switch (phase) {
            case Phase::Play:
                bestScore = std::max(bestScore, Game->Score);
                for (const TPipe& pipe : Game->Pipes) {
                    if (std::abs(pipe.X - Game->Bird.Pos.X) < 1.5f) {
                        passedOpening |= pipe.Opening;
                        passedSliding |= pipe.Sliding;
                    }
                }
                if (Game->Crash.Crashed) {
                    phase = Phase::Done;  // crashed too early: the checks below report it
                } else if (Game->Score >= kTargetScore) {
                    phase = Phase::Fall;
                } else {
                    press = !Game->Playing || WantsToFlap();
                }
                break;
            case Phase::Fall:
                if (Game->Crash.Crashed) {
                    crashScore = Game->Score;
                    crashTick = fake::Ticks();
                    pipeXAtCrash = Game->Pipes[0].X;
                    phase = Phase::Pause;
                }
                break;
            case Phase::Pause:
                if (Game->Crash.Crashed) {
                    pipesHeld =
                        pipesHeld && Game->Pipes[0].X == pipeXAtCrash && Game->Score == crashScore;
                } else {
                    resetTick = fake::Ticks();
                    highScoreAtReset = Game->HighScore;
                    pipesHeld = pipesHeld && !Game->Playing && Game->Score == 0;
                    press = true;
                    phase = Phase::NextRound;
                }
                break;
            case Phase::NextRound:
                nextRoundPlaying = Game->Playing;
                highScoreNextRound = Game->HighScore;
                phase = Phase::Done;
                break;
            case Phase::Done:
                break;
        }
        if (press) fake::Post(Game->Window->Handle, WM_KEYDOWN, kSpaceKey);
        if (phase == Phase::Done || frame >= kFrameLimit) Game->Running = false;
    });

    fake::SetRecording(false);  // thousands of frames: keep the call log empty
    fake::SetTicks(20240601);   // the seed
    Game->Start();
    Game->Run();

    ASSERT_GE(bestScore, kTargetScore) << "crashed after " << frame << " frames";
    EXPECT_TRUE(passedOpening);
    EXPECT_TRUE(passedSliding);
    ASSERT_GE(crashScore, kTargetScore) << "no crash once the player stopped";
    ASSERT_GT(resetTick, 0u) << "no reset after the crash";
    // The pause counts down from the frame after the crash: about two seconds of frames.
    EXPECT_GE(resetTick - crashTick, 2000u);
    EXPECT_LE(resetTick - crashTick, 2000u + 17);
    EXPECT_TRUE(pipesHeld);
    EXPECT_EQ(highScoreAtReset, crashScore);
    EXPECT_TRUE(nextRoundPlaying);
    EXPECT_EQ(highScoreNextRound, crashScore);
}

}  // namespace
