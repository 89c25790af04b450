// The round cycle: start, the first input, the crash pause and the reset, the high score, and
// the music's pace.
#include <gtest/gtest.h>

#include <vector>

#include "game/random.h"
#include "platform/fake/fake.h"
#include "tests/support/game_fixture.h"

namespace {

// A fixed tick count makes the random stream repeatable, so a test can draw the same numbers
// again.
const uint32_t kSeedTicks = 12345;

class RoundTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The ticks have to be set before Start, which seeds the random numbers from them.
        // CountTicks comes after it, since it replaces the music that is playing.
        fake::SetTicks(kSeedTicks);
        Game->Start();
        // Only the effect notes reach the MIDI output from here on.
        CountTicks();
    }
    // A stream whose one event never falls due, so Elapsed counts every tick sent from here on.
    void CountTicks() {
        // The event is due at tick 2,000,000,000, beyond the 1 << 30 ticks that the longest frame
        // in these tests sends, and the number still fits an int32_t.
        Game->Audio.Events = {{2000000000u, 0, 0x90}};
        Game->Audio.Position = 0;
        Game->Audio.Elapsed = 0;
    }
    // Puts the game into the crash pause directly, without flying into a pipe. Playing is set as
    // well because it stays true until the reset; the countdown is left as it was.
    void Crash() {
        Game->Playing = true;
        Game->Crash.Crashed = true;
        Game->Crash.Point = {-9, 1};
    }
    void ExpectPipesAtStart(float moved, const char* name) {
        for (int i = 0; i < 6; ++i) {
            // The start position is worked out first and the movement subtracted from it, since
            // the comparison is exact and another order of float operations could round
            // differently. The pipes start 7 apart, from 21 to 56.
            EXPECT_EQ(Game->Pipes[i].X, (21.0f + 7.0f * i) - moved) << name << ", pipe " << i;
        }
    }
};

TEST_F(RoundTest, StartLeavesTheFirstRoundWaitingWithItsStartNote) {
    EXPECT_FALSE(Game->Playing);
    EXPECT_FALSE(Game->Crash.Crashed);
    EXPECT_EQ(Game->Score, 0);
    EXPECT_EQ(Game->HighScore, 0);
    EXPECT_EQ(Game->Intensity, 0.0f);
    EXPECT_EQ(Game->RestartTimer, 2.0f);
    EXPECT_EQ(Game->Bird.Pos.X, -9.0f);
    EXPECT_EQ(Game->Bird.Pos.Y, 0.0f);
    ExpectPipesAtStart(0, "start");
    // Seeded from the tick count: six pipes of three doubles each, then the note.
    RandomSeed(kSeedTicks);
    // The replay has to draw exactly as many numbers as the pipes do, 6 * 3 = 18, because the note
    // comes from the next one. If Start draws more, fewer or in another order, the expected note
    // no longer matches.
    for (int i = 0; i < 18; ++i) Random();
    const uint8_t note = static_cast<uint8_t>(50 + Random(20));
    EXPECT_EQ(Channel0Notes(), (std::vector<TPlayedNote>{{123, note, 80}}));
}

TEST_F(RoundTest, IntensityFallsWhileWaitingAndRisesWhilePlaying) {
    struct Case {
        bool playing;
        float start;
        std::vector<float> after;  // at the end of each frame of 0.25 s
    };
    // Intensity changes by 0.5 a second, 0.125 a frame here. Waiting, 0.3 goes to 0.175, then
    // 0.05, and then stops at 0 instead of -0.075. Playing, 0.8 goes to 0.925 and stops at 1.
    const Case cases[] = {
        {false, 0.3f, {0.3f - 0.125f, 0.3f - 0.125f - 0.125f, 0, 0}},
        {true, 0.8f, {0.8f + 0.125f, 1, 1}},
    };
    for (const Case& c : cases) {
        Game->Reset();
        Game->Playing = c.playing;
        Game->Intensity = c.start;
        for (float expected : c.after) {
            Game->Update(0.25f);
            EXPECT_FLOAT_EQ(Game->Intensity, expected) << c.playing;
            // At the limits the value has to be exact, not merely close.
            if (expected == 0 || expected == 1) {
                EXPECT_EQ(Game->Intensity, expected);
            }
        }
    }
}

TEST_F(RoundTest, MusicTicksCarryWhatRoundingLeftIntoTheNextFrame) {
    struct Case {
        const char* name;
        float dt;
        int frames;
        int32_t ticks;
    };
    // The pace is 100 ticks a second here. 0.016 s is 1.6 ticks, sent as 2. Three frames of 0.4
    // ticks give 0, then 1 from 0.8 with -0.2 carried over, then 0 from 0.2. Without the carry,
    // frames of 1 ms would each round to 0 and the music would stand still.
    const Case cases[] = {
        {"one frame of 0.016 s", 0.016f, 1, 2},
        {"one frame of 0.004 s", 0.004f, 1, 0},
        {"three frames of 0.004 s", 0.004f, 3, 1},
        {"1,000 frames of 1 ms", 0.001f, 1000, 100},
        {"frames of 0", 0.0f, 5, 0},
    };
    for (const Case& c : cases) {
        Game->Reset();
        // The carry is cleared so that what one case left over can't tip the rounding of the next.
        Game->TickCarry = 0;
        CountTicks();
        for (int i = 0; i < c.frames; ++i) Game->Update(c.dt);
        EXPECT_EQ(Game->Audio.Elapsed, c.ticks) << c.name;
    }
}

TEST_F(RoundTest, ScoreAndIntensitySetThePaceUpToTheirLimits) {
    struct Case {
        int32_t score;
        bool playing;
        float intensity;
        int32_t ticks;  // in one frame of 0.1 s
    };
    // Score 50 adds half to the base pace and score 100 doubles it; more adds nothing, and a
    // negative score counts as 0. Full intensity at score 100 brings 20 ticks to 30. The
    // intensities are 0 while waiting and 1 while playing, the limits at which the frame itself
    // leaves them unchanged.
    const Case cases[] = {
        {-5, false, 0, 10},  {0, false, 0, 10},  {50, false, 0, 15}, {100, false, 0, 20},
        {150, false, 0, 20}, {100, true, 1, 30}, {150, true, 1, 30},
    };
    for (const Case& c : cases) {
        // Reset goes first, since it would wipe the score and the playing state set below.
        Game->Reset();
        Game->TickCarry = 0;
        Game->Score = c.score;
        Game->Playing = c.playing;
        Game->Intensity = c.intensity;
        CountTicks();
        Game->Update(0.1f);
        EXPECT_EQ(Game->Audio.Elapsed, c.ticks) << "score " << c.score;
    }
}

TEST_F(RoundTest, AFrameTooLongForTheTickCountSendsTheLargestCount) {
    CountTicks();
    Game->TickCarry = 0.3f;
    // 1e8 s at 100 ticks a second is 1e10 ticks, too many for an int32_t. The count is held at 1
    // << 30 and the remainder dropped, the earlier 0.3 included, so the excess isn't sent in later
    // frames.
    Game->Update(1e8f);
    EXPECT_EQ(Game->Audio.Elapsed, 1 << 30);
    EXPECT_EQ(Game->TickCarry, 0.0f);
}

TEST_F(RoundTest, FirstInputStartsTheRoundMovesThePipesAndFlaps) {
    Game->Update(0.5f);
    EXPECT_FALSE(Game->Playing);
    ExpectPipesAtStart(0, "waiting");
    EXPECT_EQ(Game->Bird.Pos.Y, 0.0f);

    Press();
    Game->Update(0.02f);
    EXPECT_TRUE(Game->Playing);
    // The frame that sees the input already belongs to the round: the pipes move 7 * 0.02 = 0.14
    // and the bird rises 25 * 0.02 = 0.5. Gravity doesn't yet slow the flap, and FlapTime is still
    // at its full value.
    ExpectPipesAtStart(7.0f * 0.02f, "first input");
    EXPECT_EQ(Game->Bird.Vel.Y, 25.0f);
    EXPECT_EQ(Game->Bird.Pos.Y, 25.0f * 0.02f);
    EXPECT_EQ(Game->Bird.FlapTime, 0.1f);
    EXPECT_EQ(Channel0Notes().back(), (TPlayedNote{120, 70, 100}));

    Press(false);
    Game->Update(0.02f);
    EXPECT_TRUE(Game->Playing);
    // With the input released gravity takes 100 * 0.02 = 2 off the speed, leaving 23.
    EXPECT_EQ(Game->Bird.Vel.Y, 25.0f - 100.0f * 0.02f);
}

TEST_F(RoundTest, HighScoreIsTakenOverOnlyAtTheReset) {
    struct Case {
        int32_t score;
        int32_t high;
        int32_t after;
    };
    for (const Case c : {Case{7, 5, 7}, Case{7, 9, 9}, Case{0, 0, 0}}) {
        Game->Reset();
        Game->HighScore = c.high;
        Crash();
        Game->Score = c.score;
        // The countdown of 2 s runs through 1.5, 1 and 0.5 in these frames and ends in the fourth,
        // which resets. Until then both scores stay as they were, even where the new score is the
        // higher one.
        for (int frame = 1; frame <= 3; ++frame) {
            Game->Update(0.5f);
            EXPECT_EQ(Game->HighScore, c.high) << "frame " << frame;
            EXPECT_EQ(Game->Score, c.score) << "frame " << frame;
        }
        Game->Update(0.5f);
        EXPECT_FALSE(Game->Crash.Crashed);
        EXPECT_EQ(Game->HighScore, c.after);
        EXPECT_EQ(Game->Score, 0);
    }
}

TEST_F(RoundTest, CrashPauseHoldsThePipesThenResets) {
    struct Case {
        float dt;
        std::vector<float> timers;  // RestartTimer after each frame before the reset frame
    };
    // A frame of 3 s outlasts the whole countdown, so that case has no frames before the reset.
    for (const Case& c : {Case{0.5f, {1.5f, 1, 0.5f}}, Case{3.0f, {}}}) {
        Game->Reset();
        // A waiting frame and then a starting one leave the pipes away from their start positions,
        // so the reset has something to put back.
        Game->Update(0.3f);
        Press();
        Game->Update(0.3f);  // the round starts
        Press(false);
        Crash();
        Game->Score = 3;
        Game->Pipes[0].X = -10.5f;  // would score if it moved
        const float pipe1 = Game->Pipes[1].X;
        for (float timer : c.timers) {
            const size_t notes = Channel0Notes().size();
            // Read afresh in every frame, because the fall adds up: 100 * 0.5 = 50 for each one.
            const float birdVelY = Game->Bird.Vel.Y;
            Game->Update(c.dt);
            EXPECT_EQ(Game->RestartTimer, timer) << c.dt;
            EXPECT_TRUE(Game->Crash.Crashed);
            EXPECT_TRUE(Game->Playing);
            EXPECT_EQ(Game->Pipes[0].X, -10.5f);
            EXPECT_EQ(Game->Pipes[1].X, pipe1);
            EXPECT_EQ(Game->Score, 3);
            // The bird falls without control, and nothing sounds.
            EXPECT_EQ(Game->Bird.Vel.Y, birdVelY - 100.0f * c.dt);
            EXPECT_EQ(Channel0Notes().size(), notes);
        }
        const size_t notes = Channel0Notes().size();
        Game->Update(c.dt);
        EXPECT_FALSE(Game->Crash.Crashed) << c.dt;
        EXPECT_FALSE(Game->Playing);
        EXPECT_EQ(Game->RestartTimer, 2.0f);
        EXPECT_EQ(Game->Score, 0);
        EXPECT_EQ(Game->HighScore, 3);
        // Without input the reset frame moves no pipe, unlike a reset frame that also starts a
        // round.
        ExpectPipesAtStart(0, "after the reset");
        ASSERT_EQ(Channel0Notes().size(), notes + 1);
        EXPECT_EQ(Channel0Notes().back().Program, 123);
    }
}

TEST_F(RoundTest, InputInTheResetFrameStartsTheNextRoundAtOnce) {
    Crash();
    Game->RestartTimer = 0.5f;
    Press();
    // The press isn't released, so the next frame still sees it once the countdown has run out.
    Game->Update(0.1f);  // the countdown reaches 0.4: no reset yet, and no flap
    EXPECT_TRUE(Game->Crash.Crashed);
    Game->Update(0.5f);
    EXPECT_FALSE(Game->Crash.Crashed);
    EXPECT_TRUE(Game->Playing);
    // The pipes are put back first and then move for the whole frame, 7 * 0.5 = 3.5, so the first
    // one stands at 17.5.
    ExpectPipesAtStart(7.0f * 0.5f, "reset frame");
    EXPECT_EQ(Game->Bird.Vel.Y, 25.0f);
    EXPECT_EQ(Game->Bird.FlapTime, 0.1f);
    const std::vector<TPlayedNote> notes = Channel0Notes();
    ASSERT_GE(notes.size(), 2u);
    // The start note comes before the flap note, which shows that the reset is done before the
    // input is handled. The size check above keeps the index from wrapping below zero.
    EXPECT_EQ(notes[notes.size() - 2].Program, 123);
    EXPECT_EQ(notes.back(), (TPlayedNote{120, 70, 100}));
}

}  // namespace
