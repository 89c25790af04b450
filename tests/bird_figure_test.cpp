// The bird figure on the recording GL: its pieces in order, the turn with the vertical speed,
// the wing poses and the crossed-out eye.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/fake/fake.h"
#include "tests/support/game_fixture.h"

namespace {

// Draws the bird on a recording GL and compares the recorded vertices with geometry worked out by
// hand. The fixture starts a round and puts the bird at a fixed point; a test then sets speed,
// flap time, clock or crash state and calls Draw, which returns the figure cut into quads. The
// tests address pieces by their index in that list, so adding, removing or reordering a piece in
// the figure shifts the numbers used throughout. An uncrashed bird has 85 quads and a crashed one
// 39.
const TVec2 kPos = {-9, 2.5f};

// The defaulted comparison lets EXPECT_EQ compare whole colours at once.
struct Rgb {
    int R, G, B;
    bool operator==(const Rgb&) const = default;
};

// The recorded channels are floats from 0 to 1. Rounding to the nearest integer undoes the
// division by 255 exactly, where plain truncation could turn 201 into 200.
Rgb ColourOf(const fake::Vertex& v) {
    return {static_cast<int>(std::nearbyint(v.R * 255)),
            static_cast<int>(std::nearbyint(v.G * 255)),
            static_cast<int>(std::nearbyint(v.B * 255))};
}

const Rgb kBlack = {0, 0, 0};
const Rgb kYellow = {250, 201, 40};
const Rgb kRed = {232, 55, 39};
const Rgb kGreen = {48, 217, 98};
const Rgb kWhite = {255, 255, 255};
const Rgb kBlue = {45, 109, 227};

class BirdFigureTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Game->Start();
        Game->Playing = true;
        Game->Bird.Pos = kPos;
    }
    // The figure's quads, four vertices each.
    std::vector<std::vector<fake::Vertex>> Draw() {
        // Without this, vertices from an earlier Draw in the same test would come first and shift
        // every quad index.
        fake::ClearVertices();
        Game->Bird.Draw();
        std::vector<std::vector<fake::Vertex>> quads;
        const auto& v = fake::Vertices();
        // The bound i + 3 < size drops an incomplete last group instead of reading past the end.
        for (size_t i = 0; i + 3 < v.size(); i += 4)
            quads.push_back({v[i], v[i + 1], v[i + 2], v[i + 3]});
        return quads;
    }
};

// The tolerance of 1e-5 allows for float rounding in the turned offsets, which are computed here
// by another route than in the figure.
void ExpectAt(const fake::Vertex& v, TVec2 want, const std::string& what) {
    EXPECT_NEAR(v.X, want.X, 1e-5) << what;
    EXPECT_NEAR(v.Y, want.Y, 1e-5) << what;
}

TEST_F(BirdFigureTest, LevelBirdIsBuiltPieceByPieceInItsColours) {
    // Offsets from the bird's centre for a level bird, whose side vector points down.
    struct Piece {
        const char* name;
        size_t quads;
        Rgb colour;
        TVec2 centre;  // circles
        float radius;  // 0 for a quad
        TVec2 corners[4];
    };
    // The quad counts give the fixed indices used by the other tests: body rim 0 to 15, body 16 to
    // 31, beak 32 and 33, tail 34 and 35, eye rim 36 to 51, eye 52 to 67, pupil 68 to 83, wing 84.
    const Piece pieces[] = {
        {"body rim", 16, kBlack, {0, 0}, 1.15f, {}},
        {"body", 16, kYellow, {0, 0}, 1, {}},
        {"beak rim",
         1,
         kBlack,
         {},
         0,
         {{1.05f, -0.55f}, {1.65f, -0.25f}, {1.65f, 0.25f}, {1.05f, 0.55f}}},
        {"beak", 1, kRed, {}, 0, {{0.9f, -0.4f}, {1.5f, -0.1f}, {1.5f, 0.1f}, {0.9f, 0.4f}}},
        {"tail rim",
         1,
         kBlack,
         {},
         0,
         {{-1.75f, -0.55f}, {-1.05f, -0.35f}, {-1.05f, 0.35f}, {-1.75f, 0.55f}}},
        {"tail", 1, kGreen, {}, 0, {{-1.6f, -0.4f}, {-0.9f, -0.2f}, {-0.9f, 0.2f}, {-1.6f, 0.4f}}},
        {"eye rim", 16, kBlack, {0.4f, 0.4f}, 0.65f, {}},
        {"eye", 16, kWhite, {0.4f, 0.4f}, 0.5f, {}},
        {"pupil", 16, kBlack, {0.7f, 0.4f}, 0.3f, {}},
        {"wing", 1, kBlue, {}, 0, {{-0.9f, 0.2f}, {-0.3f, 0.2f}, {-0.1f, 1}, {-1.3f, 1.4f}}},
    };
    auto quads = Draw();
    ASSERT_EQ(quads.size(), 85u);
    // q runs on across the pieces, so the table's order is tested too: a later piece is painted
    // over an earlier one, and a rim must come before the piece it surrounds.
    size_t q = 0;
    for (const Piece& piece : pieces) {
        for (size_t k = 0; k < piece.quads; ++k, ++q) {
            const std::string what = std::string(piece.name) + ", quad " + std::to_string(k);
            for (const auto& v : quads[q]) EXPECT_EQ(ColourOf(v), piece.colour) << what;
            if (piece.radius > 0) {
                // A fan round the centre: each quad runs from the centre to two rim points.
                const TVec2 centre = VecAdd(kPos, piece.centre);
                ExpectAt(quads[q][0], centre, what);
                // Corners 1 and 2 are tested for their distance from the centre, not for their
                // angle, so the fan may start anywhere on the circle.
                for (int rim : {1, 2}) {
                    EXPECT_NEAR(std::hypot(quads[q][rim].X - centre.X, quads[q][rim].Y - centre.Y),
                                piece.radius, 1e-5)
                        << what;
                }
            } else {
                for (int i = 0; i < 4; ++i)
                    ExpectAt(quads[q][i], VecAdd(kPos, piece.corners[i]), what);
            }
        }
    }
}

// The forward vector is (15, vertical speed) scaled to length 1. For a speed of 25 that is (15,
// 25), which is (3, 5) divided by the square root of 34.
TEST_F(BirdFigureTest, TurnsWithItsVerticalSpeed) {
    const float r = std::sqrt(0.5f);
    const float l = std::sqrt(34.0f);
    const struct {
        float velY;
        TVec2 forward;
    } cases[] = {
        {0, {1, 0}}, {15, {r, r}}, {-15, {r, -r}}, {25, {3 / l, 5 / l}},  // 25: right after a flap
    };
    for (const auto& c : cases) {
        Game->Bird.Vel = {0, c.velY};
        const TVec2 f = c.forward;
        // Forward turned a quarter clockwise. For a level bird it is (0, -1), so a positive b in
        // the helper below means downwards, and the level offset (1.65, -0.25) is written at(1.65,
        // 0.25).
        const TVec2 s = {f.Y, -f.X};
        auto at = [&](float a, float b) {
            return TVec2{kPos.X + a * f.X + b * s.X, kPos.Y + a * f.Y + b * s.Y};
        };
        auto quads = Draw();
        ASSERT_EQ(quads.size(), 85u) << c.velY;
        const std::string name = "vertical speed " + std::to_string(c.velY);
        // One or two corners per piece are enough here, as the level test has already fixed the
        // shapes.
        ExpectAt(quads[32][1], at(1.65f, 0.25f), name + ", beak tip");
        ExpectAt(quads[32][2], at(1.65f, -0.25f), name + ", beak tip");
        ExpectAt(quads[34][0], at(-1.75f, 0.55f), name + ", tail end");
        ExpectAt(quads[34][3], at(-1.75f, -0.55f), name + ", tail end");
        ExpectAt(quads[36][0], at(0.4f, -0.4f), name + ", eye");
        ExpectAt(quads[68][0], at(0.7f, -0.4f), name + ", pupil");
        ExpectAt(quads[84][0], at(-0.9f, -0.2f), name + ", wing root");
        ExpectAt(quads[84][3], at(-1.3f, -1.4f), name + ", wing tip");
    }
}

// Every case sets flap time, round state and clock, so nothing carries over from the case before.
// The waiting ticks are 0, 200, 201 and 399 modulo 400: raised up to 200, lowered from 201. A tick
// of 300 would lower a waiting bird's wing, so the raised wing in the two playing cases shows that
// the clock is ignored during play. In the last case the clock alone would raise the wing, and the
// remaining flap time lowers it.
TEST_F(BirdFigureTest, WingPoseFollowsTheFlapTheRoundAndTheClock) {
    const struct {
        const char* name;
        float flapTime;
        bool playing;
        uint64_t ticks;
        bool lowered;
    } cases[] = {
        {"just flapped", 0.1f, true, 0, true},
        {"flap pose run out", 0, true, 300, false},
        {"flap pose overrun", -0.004f, true, 300, false},
        {"waiting, flutter start", 0, false, 4000, false},
        {"waiting, last raised tick", 0, false, 4200, false},
        {"waiting, first lowered tick", 0, false, 4201, true},
        {"waiting, last lowered tick", 0, false, 4399, true},
        {"waiting, a flap pose left over", 0.05f, false, 4000, true},
    };
    // Relative to the centre of a level bird.
    const TVec2 raised[4] = {{-0.9f, 0.2f}, {-0.3f, 0.2f}, {-0.1f, 1}, {-1.3f, 1.4f}};
    const TVec2 lowered[4] = {{-1.3f, -1}, {-0.1f, -0.6f}, {-0.3f, 0.2f}, {-0.9f, 0.2f}};
    for (const auto& c : cases) {
        Game->Bird.FlapTime = c.flapTime;
        Game->Playing = c.playing;
        fake::SetTicks(c.ticks);
        auto quads = Draw();
        ASSERT_EQ(quads.size(), 85u) << c.name;
        for (int i = 0; i < 4; ++i) {
            // The wing is the last piece drawn, so back() finds it without an index.
            ExpectAt(quads.back()[i], VecAdd(kPos, (c.lowered ? lowered : raised)[i]), c.name);
        }
    }
}

// The two arms take the place of the 48 quads of eye rim, eye and pupil: 36 quads before the eye,
// 2 arms and the wing make 39.
TEST_F(BirdFigureTest, ACrashCrossesOutTheEyeAlongTheScreenDiagonals) {
    Game->Crash.Crashed = true;
    for (float velY : {0.0f, 25.0f}) {
        Game->Bird.Vel = {0, velY};
        const TVec2 f = VecNormalize({15, velY});
        // The eye's centre turns with the bird: it is the level offset (0.4, 0.4) in the bird's
        // own axes. The arms' directions below stay the same for both speeds.
        const TVec2 eye = {kPos.X + 0.4f * f.X - 0.4f * f.Y, kPos.Y + 0.4f * f.Y + 0.4f * f.X};
        auto quads = Draw();
        const std::string name = "vertical speed " + std::to_string(velY);
        ASSERT_EQ(quads.size(), 39u) << name;
        EXPECT_EQ(ColourOf(quads[38][0]), kBlue) << name;  // the wing still comes last
        // Each arm: 0.6 * sqrt(2) long plus 0.1 beyond each end, 0.2 wide.
        const float length = 0.6f * std::sqrt(2.0f) + 0.2f;
        const TVec2 directions[2] = {{1, 1}, {-1, 1}};
        for (int arm = 0; arm < 2; ++arm) {
            const auto& q = quads[36 + arm];
            const std::string what = name + ", arm " + std::to_string(arm);
            for (const auto& v : q) EXPECT_EQ(ColourOf(v), kBlack) << what;
            const float cx = (q[0].X + q[1].X + q[2].X + q[3].X) / 4;
            const float cy = (q[0].Y + q[1].Y + q[2].Y + q[3].Y) / 4;
            EXPECT_NEAR(cx, eye.X, 1e-5) << what;
            EXPECT_NEAR(cy, eye.Y, 1e-5) << what;
            // Splits the arm's length between x and y: about 1.049 along a diagonal is about 0.741
            // on each axis. The edge from corner 1 to 2 is the long side, the one from 0 to 1 the
            // width.
            const TVec2 d = VecScale(directions[arm], length / std::sqrt(2.0f));
            EXPECT_NEAR(q[2].X - q[1].X, d.X, 1e-5) << what;
            EXPECT_NEAR(q[2].Y - q[1].Y, d.Y, 1e-5) << what;
            EXPECT_NEAR(std::hypot(q[1].X - q[0].X, q[1].Y - q[0].Y), 0.2f, 1e-5) << what;
        }
    }
}

}  // namespace
