// The bird: flaps and their notes, motion and height limits, collision with the pipe halves,
// and the closest point of a rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "game/random.h"
#include "tests/support/game_fixture.h"

namespace {

// Steps the bird directly through Update with chosen time steps and checks its speed, height, flap
// pose, crash state and the notes it sends. The fixture begins a playing round and remembers how
// many notes had been sent by then, so NewNotes returns just those of the test. Tests about
// contact first call PlacePipe, which moves the other pipes out of reach, and often pass a time
// step of 0 so that the bird is tested exactly where it was put. They rely on the round starting
// the bird at x = -9.
class BirdTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Game->Start();
        Game->Playing = true;
        notesBefore = Channel0Notes().size();
    }
    // The notes sent since the round began.
    std::vector<TPlayedNote> NewNotes() const {
        std::vector<TPlayedNote> notes = Channel0Notes();
        notes.erase(notes.begin(), notes.begin() + notesBefore);
        return notes;
    }
    // Pipe i stands at x with a gap of the given size centred at gapY; the others far away.
    void PlacePipe(int i, float x, float gapY, float gapSize) {
        // The loop moves pipe i as well, and the lines after it bring that one back. The others
        // keep their gaps and stand at x = 40 to 75, far from the bird at -9.
        for (int j = 0; j < 6; ++j) Game->Pipes[j].X = 40.0f + 7.0f * j;
        TPipe& p = Game->Pipes[i];
        p.X = x;
        p.GapY = gapY;
        p.GapSize = gapSize;
    }
    size_t notesBefore = 0;
};

TEST_F(BirdTest, FlapNoteFollowsTheHeightRoundedHalfToEven) {
    struct Case {
        float height;
        uint8_t note;
    };
    // The notes fit 70 plus the rounded height, held to 60 to 80: -11 would give 59 and becomes
    // 60. Halves go to the even neighbour, so -9.5 counts as -10 and gives 60, while 2.5 counts as
    // 2 and gives 72.
    const Case cases[] = {
        {0, 70}, {-11, 60}, {11, 80}, {-9.5f, 60}, {-8.5f, 62}, {2.5f, 72}, {3.4f, 73},
    };
    for (const Case& c : cases) {
        const size_t before = NewNotes().size();
        Game->Bird.Pos.Y = c.height;
        Press();
        // The note must come from the height before this step's rise: 2.5 would have become 2.75
        // and given 73 instead of 72.
        Game->Bird.Update(0.01f);
        const std::vector<TPlayedNote> notes = NewNotes();
        ASSERT_EQ(notes.size(), before + 1) << c.height;
        EXPECT_EQ(notes.back(), (TPlayedNote{120, c.note, 100})) << c.height;
    }
}

TEST_F(BirdTest, FlapFrameRisesExactly25DtWhateverTheSpeedBefore) {
    struct Case {
        float velY;
        float dt;
    };
    // The old speed and gravity must both leave this frame untouched. With a step of 0.016 the
    // rise is 0.4, and the last case, a step of 0, still sets the speed and the pose.
    for (const Case c : {Case{-40, 0.016f}, Case{0, 0.05f}, Case{30, 0.001f}, Case{-5, 0}}) {
        Game->Bird.Pos.Y = 1.5f;
        Game->Bird.Vel = {0, c.velY};
        Game->Bird.FlapTime = 0.03f;
        Press();
        Game->Bird.Update(c.dt);
        EXPECT_EQ(Game->Bird.Pos.Y, 1.5f + 25.0f * c.dt) << c.velY << " " << c.dt;
        EXPECT_EQ(Game->Bird.Vel.Y, 25.0f);
        EXPECT_EQ(Game->Bird.Vel.X, 0.0f);
        // The pose time restarts at its full value, whatever was left of it, and this frame's step
        // is not taken off.
        EXPECT_EQ(Game->Bird.FlapTime, 0.1f);
    }
}

TEST_F(BirdTest, FallsUnderGravityAndCountsTheFlapPoseDown) {
    Game->Bird.Vel = {0, 2};
    Game->Bird.FlapTime = 0.05f;
    Game->Bird.Update(0.03f);
    EXPECT_EQ(Game->Bird.Vel.Y, 2.0f - 100.0f * 0.03f);
    // Speed changes first and the new speed moves the bird: 2 - 3 = -1, so it ends at -0.03.
    // Moving by the old speed would give 0.06.
    EXPECT_EQ(Game->Bird.Pos.Y, 0.0f + (2.0f - 100.0f * 0.03f) * 0.03f);
    EXPECT_EQ(Game->Bird.FlapTime, 0.05f - 0.03f);
    // It may end below 0, and then stays there.
    Game->Bird.Update(0.03f);
    // Written as two subtractions in the same order as the updates, because the exact comparison
    // needs the same float rounding.
    const float below = 0.05f - 0.03f - 0.03f;
    EXPECT_EQ(Game->Bird.FlapTime, below);
    Game->Bird.Update(0.03f);
    EXPECT_EQ(Game->Bird.FlapTime, below);
    EXPECT_TRUE(NewNotes().empty());
}

TEST_F(BirdTest, DoesNothingWhileTheRoundWaits) {
    Game->Playing = false;
    Game->Bird.Pos.Y = 0;
    Game->Bird.Vel = {0, 3};
    Game->Bird.FlapTime = 0.05f;
    // The gap's edges are 0.1 from the bird's centre, so a playing bird would crash here at once.
    PlacePipe(0, -9, 0, 0.2f);  // the bird inside a half
    for (float dt : {0.0f, 0.02f, 5.0f}) {
        for (bool pressed : {false, true}) {
            Press(pressed);
            Game->Bird.Update(dt);
            EXPECT_EQ(Game->Bird.Pos.Y, 0.0f);
            EXPECT_EQ(Game->Bird.Vel.Y, 3.0f);
            EXPECT_EQ(Game->Bird.FlapTime, 0.05f);
            EXPECT_FALSE(Game->Crash.Crashed);
        }
    }
    EXPECT_TRUE(NewNotes().empty());
}

TEST_F(BirdTest, HeightLimitsHoldThePositionButNotTheSpeed) {
    Game->Bird.Pos.Y = -11;
    Game->Bird.Vel = {0, -30};
    Game->Bird.Update(0.1f);
    // The speed keeps growing at the limit, by 10 for each step of 0.1, though the position no
    // longer changes.
    EXPECT_EQ(Game->Bird.Pos.Y, -11.0f);
    EXPECT_EQ(Game->Bird.Vel.Y, -40.0f);
    Game->Bird.Update(0.1f);
    EXPECT_EQ(Game->Bird.Pos.Y, -11.0f);
    EXPECT_EQ(Game->Bird.Vel.Y, -50.0f);
    Press();
    Game->Bird.Update(0.01f);
    EXPECT_EQ(Game->Bird.Vel.Y, 25.0f);
    EXPECT_EQ(Game->Bird.Pos.Y, -11.0f + 25.0f * 0.01f);

    // Released so that the next update shows gravity alone: 25 - 10 = 15. The bird would reach
    // 10.9 + 1.5 = 12.4 and is held at 11.
    Press(false);
    Game->Bird.Pos.Y = 10.9f;
    Game->Bird.Vel = {0, 25};
    Game->Bird.Update(0.1f);
    EXPECT_EQ(Game->Bird.Pos.Y, 11.0f);
    EXPECT_EQ(Game->Bird.Vel.Y, 15.0f);
    EXPECT_FALSE(Game->Crash.Crashed);  // neither limit crashes
}

// The test is strict: a distance of exactly 0.5 is no crash. A pipe reaches 1 to either side of
// its x, so with x = -7.5 its left edge is at -8.5, just 0.5 from the bird. When the centre lies
// inside a half, the crash point is the centre itself.
TEST_F(BirdTest, CrashesOnlyCloserThanItsRadius) {
    struct Case {
        const char* name;
        float pipeX;
        float birdY;
        bool crashed;
        TVec2 point;
    };
    // Gap centre 0, size 4: the lower half ends at -2, the upper begins at 2.
    const Case cases[] = {
        {"left edge 0.5 ahead", -7.5f, 5, false, {}},
        {"left edge 0.49 ahead", -7.51f, 5, true, {-8.51f, 5}},
        {"upper half 0.5 above", -9, 1.5f, false, {}},
        {"upper half 0.49 above", -9, 1.51f, true, {-9, 2}},
        {"lower half 0.49 below", -9, -1.51f, true, {-9, -2}},
        {"centre inside the lower half", -9, -5, true, {-9, -5}},
        // Below the upper half's corner by (0.3, 0.41), about 0.508, and by (0.3, 0.39).
        {"corner just out of reach", -7.7f, 1.59f, false, {}},
        {"corner just in reach", -7.7f, 1.61f, true, {-8.7f, 2}},
    };
    for (const Case& c : cases) {
        // A crash would otherwise last into the next case and hide a missed contact or a wrong
        // point.
        Game->Crash.Clear();
        PlacePipe(3, c.pipeX, 0, 4);
        Game->Bird.Pos.Y = c.birdY;
        Game->Bird.Vel = {0, 0};
        Game->Bird.Update(0);
        EXPECT_EQ(Game->Crash.Crashed, c.crashed) << c.name;
        if (c.crashed) {
            EXPECT_FLOAT_EQ(Game->Crash.Point.X, c.point.X) << c.name;
            EXPECT_FLOAT_EQ(Game->Crash.Point.Y, c.point.Y) << c.name;
        }
    }
}

// Pipe 0's halves end at -0.3 and 0.3, pipe 1's at -0.1 and 0.1. The expected point at -0.3 shows
// that the lower half of the first pipe wins, even though pipe 1 is nearer.
TEST_F(BirdTest, FirstHalfTouchedGivesThePointAndOneCrashNote) {
    // Pipe 0's narrow gap touches the bird with both halves; pipe 1 overlaps it too.
    PlacePipe(0, -9, 0, 0.6f);
    Game->Pipes[1].X = -8.8f;
    Game->Pipes[1].GapY = 0;
    Game->Pipes[1].GapSize = 0.2f;
    RandomSeed(31);
    Game->Bird.Update(0);
    // Seeding again replays the same sequence, so the expected note matches as long as the crash
    // note takes the first random number after the seed.
    RandomSeed(31);
    const uint8_t note = static_cast<uint8_t>(51 + Random(10));
    EXPECT_TRUE(Game->Crash.Crashed);
    EXPECT_FLOAT_EQ(Game->Crash.Point.X, -9);
    EXPECT_FLOAT_EQ(Game->Crash.Point.Y, -0.3f);
    EXPECT_EQ(NewNotes(), (std::vector<TPlayedNote>{{127, note, 85}}));
}

TEST_F(BirdTest, AfterACrashInputNeitherFlapsNorSoundsAndThePointStays) {
    PlacePipe(0, -9, 0, 0.6f);
    Game->Bird.Update(0);
    ASSERT_TRUE(Game->Crash.Crashed);
    const TVec2 point = Game->Crash.Point;
    const size_t notes = NewNotes().size();
    Press();
    // At this height the bird is still inside pipe 0's upper half, so a second contact would move
    // the point to the bird's centre and add a note.
    Game->Bird.Pos.Y = 5;
    Game->Bird.Update(0.1f);
    EXPECT_EQ(Game->Bird.Vel.Y, -10.0f);  // gravity only
    EXPECT_EQ(Game->Bird.Pos.Y, 4.0f);
    EXPECT_LE(Game->Bird.FlapTime, 0.0f);
    EXPECT_EQ(Game->Crash.Point.X, point.X);
    EXPECT_EQ(Game->Crash.Point.Y, point.Y);
    EXPECT_EQ(NewNotes().size(), notes);
}

TEST_F(BirdTest, ClosestPointOfARectangle) {
    struct Case {
        TVec2 pt;
        TVec2 expected;
    };
    // Covers x from 1 to 3 and y from -1 to 1. Each coordinate is limited on its own: (5, -4)
    // becomes (3, -1), and a point inside or on the edge comes back unchanged.
    const TRectF rect{1, -1, 3, 1};
    const Case cases[] = {
        {{0, 0}, {1, 0}},   {{2, 5}, {2, 1}},  {{2, 0}, {2, 0}},       {{1, 1}, {1, 1}},
        {{5, -4}, {3, -1}}, {{-2, 9}, {1, 1}}, {{4, 0.5f}, {3, 0.5f}},
    };
    for (const Case& c : cases) {
        const TVec2 q = Game->ClosestPoint(c.pt, rect);
        EXPECT_EQ(q.X, c.expected.X) << c.pt.X << "," << c.pt.Y;
        EXPECT_EQ(q.Y, c.expected.Y) << c.pt.X << "," << c.pt.Y;
    }
}

}  // namespace
