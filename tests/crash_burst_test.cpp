// The crash burst: its generator's sequence and the star of rays it draws at the crash point,
// on the recording GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/game.h"
#include "platform/fake/fake.h"
#include "render/crash_draw.h"
#include "tests/support/game_fixture.h"

namespace {

class CrashBurstTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Game->Start();
        fake::ClearCalls();
        fake::ClearVertices();
    }
};

TEST(BurstRandom, FollowsItsCongruentialSequenceFromZero) {
    const float expected[] = {0.0f,
                              0.6551513671875f,
                              0.3048095703125f,
                              0.674957275390625f,
                              0.10675048828125f,
                              0.516571044921875f};
    uint32_t state = 0;
    for (float value : expected) EXPECT_EQ(BurstRandom(state), value);
}

TEST_F(CrashBurstTest, IsTheSameStarInEveryFrame) {
    Game->Crash.Crashed = true;
    Game->Crash.Point = {0, 0};
    Game->Crash.Draw();
    const std::vector<fake::Vertex> first = fake::Vertices();
    ASSERT_EQ(first.size(), 48u);

    const double pi = 3.14159265358979;
    auto expectAt = [&](const fake::Vertex& v, double length, double degrees, const char* what,
                        int ray) {
        EXPECT_NEAR(v.X, length * std::cos(degrees * pi / 180), 1e-5) << what << " of ray " << ray;
        EXPECT_NEAR(v.Y, length * std::sin(degrees * pi / 180), 1e-5) << what << " of ray " << ray;
    };
    // The ray lengths: 1.5 plus 1.5 times the generator's value, the first one 0.
    uint32_t state = 0;
    for (int ray = 0; ray < 12; ++ray) {
        const fake::Vertex* q = &first[4 * ray];
        EXPECT_EQ(q[0].X, 0.0f);
        EXPECT_EQ(q[0].Y, 0.0f);
        expectAt(q[1], 0.6, 30.0 * ray, "side", ray);
        expectAt(q[2], 1.5 + 1.5 * BurstRandom(state), 30.0 * ray + 15, "tip", ray);
        expectAt(q[3], 0.6, 30.0 * ray + 30, "far side", ray);
        // Neighbouring rays share their side corners, so the star has no gaps.
        if (ray < 11) {
            EXPECT_EQ(q[3].X, q[5].X) << ray;
            EXPECT_EQ(q[3].Y, q[5].Y) << ray;
        }
        const float colours[4][3] = {
            {255, 255, 255}, {252, 246, 121}, {250, 154, 45}, {252, 246, 121}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(q[k].R * 255, colours[k][0]) << ray << ", corner " << k;
            EXPECT_FLOAT_EQ(q[k].G * 255, colours[k][1]) << ray << ", corner " << k;
            EXPECT_FLOAT_EQ(q[k].B * 255, colours[k][2]) << ray << ", corner " << k;
        }
    }

    // A later frame, with other ticks and the bird moved on, draws the very same star.
    fake::SetTicks(12345);
    Game->Bird.Pos.Y = -11;
    fake::ClearVertices();
    Game->Crash.Draw();
    ASSERT_EQ(fake::Vertices().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(fake::Vertices()[i].X, first[i].X) << i;
        EXPECT_EQ(fake::Vertices()[i].Y, first[i].Y) << i;
    }

    Game->Crash.Crashed = false;
    fake::ClearVertices();
    Game->Crash.Draw();
    EXPECT_TRUE(fake::Vertices().empty());
}

}  // namespace
