// The pipes: scrolling, scoring, wrapping, new gaps and the rectangles of the halves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/random.h"
#include "tests/support/game_fixture.h"

namespace {

// Starts the game before each test. The tests then set Playing, Score and pipe positions directly
// and call Update on single pipes, so no frame loop or input is involved.
class PipeTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Game->Start();
    }
};

TEST_F(PipeTest, NewRoundPlacesSixPlainPipesWithGapsInRange) {
    // The gaps are random, so many rounds are drawn to probe the ranges. The lower bounds are
    // included and the upper ones are not.
    for (int round = 0; round < 300; ++round) {
        Game->Reset();
        for (int i = 0; i < 6; ++i) {
            const TPipe& p = Game->Pipes[i];
            ASSERT_EQ(p.X, 21.0f + 7.0f * i);
            ASSERT_EQ(p.HalfWidth, 1.0f);
            ASSERT_FALSE(p.Opening);
            ASSERT_FALSE(p.Sliding);
            ASSERT_GE(p.GapY, -4.0f);
            ASSERT_LT(p.GapY, 4.0f);
            ASSERT_GE(p.GapY2, -4.0f);
            ASSERT_LT(p.GapY2, 4.0f);
            ASSERT_GE(p.GapSize, 6.5f);
            ASSERT_LT(p.GapSize, 9.0f);
        }
    }
}

TEST_F(PipeTest, NewRoundDrawsThreeDoublesPerPipeInOrder) {
    RandomSeed(42);
    Game->Reset();
    RandomSeed(42);
    for (const TPipe& p : Game->Pipes) {
        // The draws happen from left to right, since each declarator is a full expression of its
        // own. The order matters: swapping two of them would hand a pipe's numbers to the wrong
        // fields.
        const double gapY = Random(), gapY2 = Random(), gapSize = Random();
        EXPECT_EQ(p.GapY, static_cast<float>((2 * gapY - 1) * 4));
        EXPECT_EQ(p.GapY2, static_cast<float>((2 * gapY2 - 1) * 4));
        EXPECT_EQ(p.GapSize, static_cast<float>(2.5 * gapSize + 6.5));
    }
}

TEST_F(PipeTest, NothingMovesWhileWaitingOrWithoutTime) {
    struct Case {
        bool playing;
        float dt;
    };
    // Waiting must hold the pipes still however long the step; in play, a step of 0 must. Pipes 0
    // and 1 stand exactly on their lines, so this also shows that touching a line neither scores
    // nor wraps.
    for (const Case c : {Case{false, 0.5f}, Case{false, 1000.0f}, Case{true, 0.0f}}) {
        Game->Reset();
        Game->Playing = c.playing;
        Game->Pipes[0].X = -10.6f;  // on the scoring line
        Game->Pipes[1].X = -21.0f;  // on the wrap line
        const float gapY = Game->Pipes[1].GapY;
        for (TPipe& p : Game->Pipes) p.Update(c.dt);
        EXPECT_EQ(Game->Pipes[0].X, -10.6f) << c.playing << " " << c.dt;
        EXPECT_EQ(Game->Pipes[1].X, -21.0f);
        EXPECT_EQ(Game->Pipes[1].GapY, gapY);
        EXPECT_EQ(Game->Pipes[5].X, 56.0f);
        EXPECT_EQ(Game->Score, 0);
    }
}

TEST_F(PipeTest, ScoresOnceWhenCrossingTheLineLeftOfTheBird) {
    struct Case {
        const char* name;
        float from;
        float dt;
        int32_t scored;
    };
    // Pipes move 7 units a second, so a step of 0.2f / 7 moves one by 0.2. A point needs the pipe
    // to start on or right of -10.6 and end left of it, which is why leaving the line scores and a
    // later step does not.
    const Case cases[] = {
        {"-10.5 to -10.7 crosses", -10.5f, 0.2f / 7, 1},
        {"-10.7 to -10.9 is past it", -10.7f, 0.2f / 7, 0},
        {"-10.4 to -10.55 stops short", -10.4f, 0.15f / 7, 0},
        {"standing on the line and moved off", -10.6f, 0.01f, 1},
        {"standing on the line, not moved", -10.6f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        Game->Reset();
        Game->Playing = true;
        // Starting from 4 tells adding a point apart from setting the score to 1.
        Game->Score = 4;
        Game->Pipes[0].X = c.from;
        Game->Pipes[0].Update(c.dt);
        EXPECT_EQ(Game->Score, 4 + c.scored) << c.name;
    }
}

TEST_F(PipeTest, WrapsOncePastTheWrapLineWithANewGap) {
    struct Case {
        float before;
        float after;
        bool newGap;
    };
    // A wrap adds 42, six pipes at a spacing of 7, which keeps the row evenly spaced: -21.05
    // becomes 20.95.
    const Case cases[] = {
        {-21.0f, -21.0f, false},
        {-21.05f, -21.05f + 42.0f, true},
        // After a very long frame one wrap is not enough; the next frame wraps again.
        {-100.0f, -58.0f, true},
    };
    for (const Case& c : cases) {
        Game->Reset();
        Game->Playing = true;
        TPipe& p = Game->Pipes[2];
        p.X = c.before;
        const float gapY = p.GapY;
        RandomSeed(9);
        // With no time passing the pipe does not move, so only the wrap check acts on the position
        // set above.
        p.Update(0);
        EXPECT_EQ(p.X, c.after) << c.before;
        RandomSeed(9);
        const float drawn = static_cast<float>((2 * Random() - 1) * 4);
        EXPECT_EQ(p.GapY, c.newGap ? drawn : gapY) << c.before;
    }
}

TEST_F(PipeTest, RespawnDrawsVariantsOnlyFromTheirScores) {
    struct Case {
        int32_t score;
        bool opening;
        bool sliding;
    };
    const Case cases[] = {
        {0, false, false}, {10, false, false}, {11, true, false},
        {20, true, false}, {21, true, true},
    };
    for (const Case& c : cases) {
        Game->Score = c.score;
        // The draws of one respawn, checked against the same seed drawn by hand.
        for (uint32_t seed = 0; seed < 50; ++seed) {
            RandomSeed(seed);
            Game->Pipes[0].Respawn();
            // The next number after Respawn reveals how many it drew; the replay below must arrive
            // at the same one.
            const double after = Random();
            RandomSeed(seed);
            for (int i = 0; i < 3; ++i) Random();
            // && skips the draw when the score is too low, so the replay uses up a number only
            // where Respawn should. Drawing first and testing the score afterwards would shift all
            // later numbers.
            const bool opening = c.opening && Random(5) == 0;
            const bool sliding = c.sliding && Random(3) == 0;
            ASSERT_EQ(Random(), after) << "score " << c.score;
            ASSERT_EQ(Game->Pipes[0].Opening, opening) << "score " << c.score;
            ASSERT_EQ(Game->Pipes[0].Sliding, sliding) << "score " << c.score;
        }
    }
    // From 21 on, both kinds come up at about their odds of 1 in 5 and 1 in 3.
    RandomSeed(3);
    // Score is still 21 from the last case, so both kinds can occur. The expected counts are 3000
    // / 5 and 3000 / 3, and the fixed seed makes the result repeatable.
    int opening = 0, sliding = 0;
    for (int i = 0; i < 3000; ++i) {
        Game->Pipes[0].Respawn();
        opening += Game->Pipes[0].Opening;
        sliding += Game->Pipes[0].Sliding;
    }
    EXPECT_NEAR(opening, 600, 90);
    EXPECT_NEAR(sliding, 1000, 100);
}

// A pipe at `distance` right of the bird (negative: left of it), gap centre 1, second height -3.
TPipe PipeAt(float distance, bool opening, bool sliding) {
    // Needs a live Game for the bird's position. The fields are set after Init, so these values
    // stand whatever Init writes. GapSize 8 gives the half gap of 4 seen in the table.
    TPipe p{};
    p.Init();
    p.X = Game->Bird.Pos.X + distance;
    p.GapY = 1;
    p.GapY2 = -3;
    p.GapSize = 8;
    p.Opening = opening;
    p.Sliding = sliding;
    return p;
}

TEST_F(PipeTest, HalvesFollowOpeningAndSlidingGaps) {
    struct Case {
        const char* name;
        bool opening;
        bool sliding;
        float distance;
        float centre;
        float halfGap;
    };
    // An opening gap is closed from 6 units away and fully open within 3, on both sides of the
    // bird; 4.5 is half-way, so half of 4 is left. Sliding goes by the signed distance: height 1
    // down to 8 right, -3 from 6 right onwards, and at 7 the middle, (1 - 3) / 2 = -1. It stays at
    // the second height once past the bird.
    const Case cases[] = {
        {"plain", false, false, 12, 1, 4},
        {"opening, 6 right: closed", true, false, 6, 1, 0},
        {"opening, 9 left: closed", true, false, -9, 1, 0},
        {"opening, 4.5 right: half open", true, false, 4.5f, 1, 2},
        {"opening, 4.5 left: half open", true, false, -4.5f, 1, 2},
        {"opening, 3 right: open", true, false, 3, 1, 4},
        {"opening, at the bird: open", true, false, 0, 1, 4},
        {"sliding, 8 right: first height", false, true, 8, 1, 4},
        {"sliding, 12 right: first height", false, true, 12, 1, 4},
        {"sliding, 7 right: half-way", false, true, 7, -1, 4},
        {"sliding, 6 right: second height", false, true, 6, -3, 4},
        {"sliding, 5 left: second height", false, true, -5, -3, 4},
        {"both, 7 right: sliding, closed", true, true, 7, -1, 0},
        {"both, 4.5 right: moved, half open", true, true, 4.5f, -3, 2},
    };
    for (const Case& c : cases) {
        const TPipe p = PipeAt(c.distance, c.opening, c.sliding);
        const TRectF lower = p.GetRect(false);
        const TRectF upper = p.GetRect(true);
        for (const TRectF& r : {lower, upper}) {
            EXPECT_EQ(r.X0, p.X - 1) << c.name;
            EXPECT_EQ(r.X1, p.X + 1) << c.name;
        }
        // The outer ends lie 20 from the gap's centre and so slide with it. For the plain pipe the
        // lower half spans -19 to -3 and the upper 5 to 21; for a closed one both meet at the
        // centre.
        EXPECT_FLOAT_EQ(lower.Y0, c.centre - 20) << c.name;
        EXPECT_FLOAT_EQ(lower.Y1, c.centre - c.halfGap) << c.name;
        EXPECT_FLOAT_EQ(upper.Y0, c.centre + c.halfGap) << c.name;
        EXPECT_FLOAT_EQ(upper.Y1, c.centre + 20) << c.name;
    }
}

}  // namespace
