// Colour, vector and matrix helpers, and the quad primitives' vertex and colour streams on the
// recording GL.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/game.h"
#include "platform/fake/fake.h"
#include "tests/support/game_fixture.h"

namespace {

TEST(Colors, PackInvertAndConvert) {
    // Red sits in the lowest byte and alpha in the highest, so the arguments 0x12, 0x34, 0x56,
    // 0x78 read backwards in the hex number.
    EXPECT_EQ(RGBA(0, 0, 0, 255), 0xFF000000u);
    EXPECT_EQ(RGBA(255, 255, 255, 255), 0xFFFFFFFFu);
    EXPECT_EQ(RGBA(0x12, 0x34, 0x56, 0x78), 0x78563412u);

    struct Case {
        TColor32 in, out;
    };
    // Inversion flips every bit, alpha included: 0x80102030 gives 0x7F, 0xEF, 0xDF, 0xCF byte by
    // byte. Opaque white therefore turns into black with alpha 0.
    for (Case c :
         {Case{0xFFFFFFFF, 0}, Case{0xFF000000, 0x00FFFFFF}, Case{0x80102030, 0x7FEFDFCF}}) {
        EXPECT_EQ(InvertColor(c.in), c.out) << std::hex << c.in;
    }

    TColor4f black = ColorToFloats(0xFF000000);
    EXPECT_EQ(black.R, 0.0f);
    EXPECT_EQ(black.G, 0.0f);
    EXPECT_EQ(black.B, 0.0f);
    EXPECT_EQ(black.A, 1.0f);

    // The channels start at -1, a value no byte can give, so one that is left unwritten fails the
    // checks below.
    float r = -1, g = -1, b = -1;
    ColorToRGB(RGBA(79, 190, 255, 0), r, g, b);  // the alpha byte is not read
    EXPECT_EQ(r, 79 / 255.0f);
    EXPECT_EQ(g, 190 / 255.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST(Colors, EveryByteBecomesItsQuotientBy255InEachChannel) {
    for (int v = 0; v < 256; ++v) {
        // The quotient is taken in double and narrowed once, and the comparison below is exact. A
        // conversion that multiplies by a rounded 1/255 can miss the last bit for some bytes and
        // would fail here.
        const float expected = static_cast<float>(v / 255.0);
        const auto byte = static_cast<uint8_t>(v);
        struct Channel {
            TColor32 color;
            const float TColor4f::*field;
        };
        for (Channel ch : {Channel{RGBA(byte, 0, 0, 0), &TColor4f::R},
                           Channel{RGBA(0, byte, 0, 0), &TColor4f::G},
                           Channel{RGBA(0, 0, byte, 0), &TColor4f::B},
                           Channel{RGBA(0, 0, 0, byte), &TColor4f::A}}) {
            TColor4f f = ColorToFloats(ch.color);
            EXPECT_EQ(f.*ch.field, expected) << v;
            // Adding zeros leaves a float unchanged, so the sum equals the one set channel exactly
            // unless a neighbour picked up part of the byte.
            EXPECT_EQ(f.R + f.G + f.B + f.A, expected) << "other channels stay 0, byte " << v;
        }
    }
}

TEST(SmoothStep, ClampsAndEasesBetweenTheEdges) {
    struct Case {
        float x, expected;
    };
    // Between the edges the curve is t * t * (3 - 2 * t) with t = (x - 6) / 2. For x = 6.5, t is
    // 0.25 and the result 0.0625 * 2.5 = 5/32. The inputs of 1e30 need t clamped before it is
    // cubed, as the cube would overflow a float.
    for (Case c : {Case{5.9f, 0}, Case{6, 0}, Case{6.5f, 5 / 32.0f}, Case{7, 0.5f}, Case{8, 1},
                   Case{8.5f, 1}, Case{-1e30f, 0}, Case{1e30f, 1}}) {
        EXPECT_FLOAT_EQ(SmoothStep(c.x, 6, 8), c.expected) << c.x;
    }
}

TEST(MakeMatrix, TakesRowsAndStoresColumns) {
    TMatrix4 m = MakeMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The arguments are read row by row, while M holds one column after another, the layout
    // glLoadMatrixf takes. The second argument, row 0 and column 1, thus lands in M[4].
    const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.M[i], expected[i]) << i;

    TMatrix4 id = MakeMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(id.M[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST(Vectors, ArithmeticLengthAndNormalize) {
    TVec2 a{1, 2}, b{3, -5};
    EXPECT_EQ(VecAdd(a, b).X, 4);
    EXPECT_EQ(VecAdd(a, b).Y, -3);
    EXPECT_EQ(VecSub(a, b).X, -2);
    EXPECT_EQ(VecSub(a, b).Y, 7);
    EXPECT_EQ(VecScale(b, 2).X, 6);
    EXPECT_EQ(VecScale(b, 2).Y, -10);
    EXPECT_EQ(VecLength({3, 4}), 5);
    EXPECT_EQ(VecLength({0, 0}), 0);

    struct Case {
        TVec2 in, out;
    };
    // A zero length has to give the zero vector: 0 / 0 would be NaN, which compares equal to
    // nothing. {3, 4} has length 5 and gives 0.6 and 0.8.
    for (Case c : {Case{{0, 0}, {0, 0}}, Case{{3, 4}, {0.6f, 0.8f}}, Case{{0, -2}, {0, -1}},
                   Case{{1e-30f, 0}, {0, 0}}}) {  // squares underflow: treated as zero length
        TVec2 n = VecNormalize(c.in);
        EXPECT_FLOAT_EQ(n.X, c.out.X) << c.in.X << "," << c.in.Y;
        EXPECT_FLOAT_EQ(n.Y, c.out.Y) << c.in.X << "," << c.in.Y;
    }
}

TEST(Vectors, SinCosGivesSineFirstComputedInDouble) {
    float s = 0, c = 0;
    SinCos(0.5f, s, c);
    // The match is exact, so the work has to be done in double and narrowed at the end; a
    // single-precision sine may differ in the last bit.
    EXPECT_EQ(s, static_cast<float>(std::sin(0.5)));
    EXPECT_EQ(c, static_cast<float>(std::cos(0.5)));
}

// The primitives on a real game object; each test reads what the recording GL received.
class PrimitivesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Clearing comes after the base set-up, so that calls recorded while the game was being
        // made don't count towards a test.
        fake::ClearCalls();
        fake::ClearVertices();
    }
    // The colours set, as packed bytes, in order.
    static std::vector<TColor32> ColorsSet() {
        std::vector<TColor32> colors;
        for (const auto& call : fake::CallsNamed("glColor4fv")) {
            TColor32 c = 0;
            for (int i = 0; i < 4; ++i) {
                // The recorded value is a rounded n / 255, and multiplying back can land just
                // under n. Rounding recovers the byte where a plain cast could lose one. Red goes
                // to the low byte, as in RGBA.
                c |= static_cast<TColor32>(std::lround(call.Reals[i] * 255)) << (8 * i);
            }
            colors.push_back(c);
        }
        return colors;
    }
    static void ExpectVertices(const std::vector<TVec2>& expected, const char* what) {
        const auto& got = fake::Vertices();
        // A wrong count ends this helper before the loop can index past the recorded vertices. The
        // calling test itself carries on.
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].X, expected[i].X) << what << ", vertex " << i;
            EXPECT_FLOAT_EQ(got[i].Y, expected[i].Y) << what << ", vertex " << i;
        }
    }
    // The primitives send colours and vertices and leave glBegin and glEnd to their caller, which
    // lets many shapes share one block of quads. The counts reach back to the last ClearCalls.
    static void ExpectNoBlock() {
        EXPECT_EQ(fake::CountCalls("glBegin"), 0u);
        EXPECT_EQ(fake::CountCalls("glEnd"), 0u);
    }
};

TEST_F(PrimitivesTest, AngleToVecAndRotate) {
    TVec2 v = Game->AngleToVec(0);
    EXPECT_EQ(v.X, 1);
    EXPECT_EQ(v.Y, 0);
    // Rotate multiplies the two vectors as complex numbers. With a unit vector that is a pure
    // turn, here a quarter turn from +X to +Y; the longer vector below also scales the length.
    TVec2 r = Game->Rotate({1, 0}, {0, 1});
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Y, 1);
    r = Game->Rotate({2, 3}, {4, 5});  // (2 + 3i)(4 + 5i) = -7 + 22i
    EXPECT_EQ(r.X, -7);
    EXPECT_EQ(r.Y, 22);
}

TEST_F(PrimitivesTest, RectQuadAndPerCornerQuadSetTheirColoursBeforeTheirVertices) {
    const TColor32 c = RGBA(10, 20, 30, 40);
    // The two points are opposite corners, and the vertices run counter-clockwise from the first
    // of them.
    Game->DrawRect({0, 0}, {2, 1}, c);
    ExpectVertices({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, "rect");
    EXPECT_EQ(ColorsSet(), std::vector<TColor32>{c});
    // A recorded vertex carries the colour that was current when it was sent, so this fails if the
    // colour is set after the vertices.
    for (const auto& v : fake::Vertices()) EXPECT_FLOAT_EQ(v.A, 40 / 255.0f);

    fake::ClearCalls();
    fake::ClearVertices();
    Game->DrawQuad({1, 1}, {5, 2}, {4, 6}, {0, 3}, c);
    ExpectVertices({{1, 1}, {5, 2}, {4, 6}, {0, 3}}, "quad");
    EXPECT_EQ(ColorsSet(), std::vector<TColor32>{c});

    fake::ClearCalls();
    fake::ClearVertices();
    const TColor32 corners[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80FFFFFF};
    Game->DrawQuadColors({0, 0}, {1, 0}, {1, 1}, {0, 1}, corners[0], corners[1], corners[2],
                         corners[3]);
    ExpectVertices({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "per-corner quad");
    EXPECT_EQ(ColorsSet(), std::vector<TColor32>(corners, corners + 4));
    const auto& v = fake::Vertices();
    // Blue is 0, 0, 1, 1 over the four corners. If each colour were set after its vertex, vertex 2
    // would still show the blue of corner 1, which is 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ColorToFloats(corners[i]).B, v[i].B) << i;
    ExpectNoBlock();
}

TEST_F(PrimitivesTest, FrameIsFourMitredQuadsShadedFromOuterToInner) {
    const TColor32 inner = 0xFF336699, outer = 0x00336699;
    // The band lies outside the rectangle: width 1 around (0, 0)-(4, 2) reaches from (-1, -1) to
    // (5, 3). Neighbouring quads meet on the slanted corner edges, such as (-1, -1) to (0, 0), so
    // they don't overlap and no corner is blended twice.
    Game->DrawFrame({0, 0, 4, 2}, 1, inner, outer);
    ExpectVertices({{-1, 3},
                    {-1, -1},
                    {0, 0},
                    {0, 2},  // left
                    {-1, -1},
                    {5, -1},
                    {4, 0},
                    {0, 0},  // bottom
                    {5, -1},
                    {5, 3},
                    {4, 2},
                    {4, 0},  // right
                    {5, 3},
                    {-1, 3},
                    {0, 2},
                    {4, 2}},  // top
                   "frame");
    std::vector<TColor32> expected;
    // A quad sets the outer colour once for its first two vertices and the inner colour once for
    // the other two, which makes eight colours in all.
    for (int quad = 0; quad < 4; ++quad) expected.insert(expected.end(), {outer, inner});
    EXPECT_EQ(ColorsSet(), expected);
    const auto& v = fake::Vertices();
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].A, i % 4 < 2 ? 0.0f : 1.0f) << i;

    // A zero band: four quads of no area.
    fake::ClearVertices();
    Game->DrawFrame({0, 0, 4, 2}, 0, inner, outer);
    ASSERT_EQ(fake::Vertices().size(), 16u);
    for (size_t q = 0; q < 16; q += 4) {
        const auto* p = &fake::Vertices()[q];
        float area = 0;
        // This is the shoelace sum, twice the signed area. With no band the outer and inner
        // corners coincide, the edges cancel in pairs, and whole-number coordinates keep the
        // result exactly 0.
        for (int i = 0; i < 4; ++i) area += p[i].X * p[(i + 1) % 4].Y - p[(i + 1) % 4].X * p[i].Y;
        EXPECT_EQ(area, 0.0f) << "quad " << q / 4;
    }
    ExpectNoBlock();
}

TEST_F(PrimitivesTest, CircleIsSixteenTrianglesAroundTheCentreCounterClockwise) {
    const TVec2 centre{5, -2};
    Game->DrawCircle(centre, 2, 0xFF00FFFF);
    const auto& v = fake::Vertices();
    // A triangle is sent as a quad whose last vertex repeats the centre, so a circle fits into the
    // same block of quads as the other shapes: 16 * 4 = 64 vertices.
    ASSERT_EQ(v.size(), 64u);
    EXPECT_EQ(fake::CountCalls("glColor4fv"), 1u);
    EXPECT_EQ(v[1].X, 7);
    EXPECT_EQ(v[1].Y, -2);
    for (size_t t = 0; t < 16; ++t) {
        const auto* p = &v[t * 4];
        EXPECT_EQ(p[0].X, centre.X);
        EXPECT_EQ(p[0].Y, centre.Y);
        EXPECT_EQ(p[3].X, centre.X);
        EXPECT_EQ(p[3].Y, centre.Y);
        EXPECT_NEAR(std::hypot(p[2].X - centre.X, p[2].Y - centre.Y), 2, 1e-5) << t;
        // Each rim point is the next triangle's first, a sixteenth of a turn further on.
        const double angle = std::atan2(p[1].Y - centre.Y, p[1].X - centre.X);
        const double next = std::atan2(p[2].Y - centre.Y, p[2].X - centre.X);
        // atan2 jumps from pi to -pi on the far side of the circle; the remainder folds the
        // difference back to one step. The step is 2 * pi / 16, and its positive sign means
        // counter-clockwise.
        EXPECT_NEAR(std::remainder(next - angle, 2 * M_PI), M_PI / 8, 1e-5) << t;
        if (t < 15) {
            // Exact equality, because a shared rim point that differed at all could open a crack
            // between neighbours. p[5] belongs to the next triangle, hence the limit t < 15.
            EXPECT_EQ(p[2].X, p[5].X) << t;
            EXPECT_EQ(p[2].Y, p[5].Y) << t;
        }
    }
    // Vertex 62 is the second rim point of the last triangle, 15 * 4 + 2. It should meet the
    // starting point (7, -2), give or take the rounding of the steps.
    EXPECT_NEAR(v[62].X, 7, 1e-5) << "the rim closes up to rounding";
    EXPECT_NEAR(v[62].Y, -2, 1e-5);

    fake::ClearVertices();
    Game->DrawCircle(centre, 0, 0xFF00FFFF);
    // A radius of 0 isn't skipped: the vertex count stays the same and all points fall on the
    // centre.
    ASSERT_EQ(fake::Vertices().size(), 64u);
    for (const auto& p : fake::Vertices()) {
        EXPECT_EQ(p.X, centre.X);
        EXPECT_EQ(p.Y, centre.Y);
    }
    ExpectNoBlock();
}

TEST_F(PrimitivesTest, LineIsABarWithSquareEndsAndDegenerateLinesPointAlongX) {
    struct Case {
        const char* name;
        TVec2 a, b;
        float w;
        std::vector<TVec2> corners;
    };
    // The bar reaches w / 2 past both ends and to both sides. Corners run right of A, left of A,
    // left of B, right of B. In the diagonal case the direction is (0.6, 0.8) and the half width
    // 1, so right of A is (-0.6 + 0.8, -0.8 - 0.6) = (0.2, -1.4). The nearly zero line takes its
    // direction from +X but keeps its own end points, which is why its corners at B are 0.000008
    // higher.
    const Case cases[] = {
        {"along +X",
         {0, 0},
         {2, 0},
         0.2f,
         {{-0.1f, -0.1f}, {-0.1f, 0.1f}, {2.1f, 0.1f}, {2.1f, -0.1f}}},
        {"along -Y", {1, 1}, {1, -1}, 2, {{0, 2}, {2, 2}, {2, -2}, {0, -2}}},
        {"diagonal",
         {0, 0},
         {3, 4},
         2,
         {{0.2f, -1.4f}, {-1.4f, -0.2f}, {2.8f, 5.4f}, {4.4f, 4.2f}}},
        {"A = B: a w x w square on A",
         {1, 2},
         {1, 2},
         0.5f,
         {{0.75f, 1.75f}, {0.75f, 2.25f}, {1.25f, 2.25f}, {1.25f, 1.75f}}},
        {"under 1e-5 long: as if along +X",
         {1, 2},
         {1, 2.000008f},
         0.5f,
         {{0.75f, 1.75f}, {0.75f, 2.25f}, {1.25f, 2.250008f}, {1.25f, 1.750008f}}},
        {"just over 1e-5 long keeps its direction",
         {0, 0},
         {0, 2e-5f},
         2,
         {{1, -1}, {-1, -1}, {-1, 1.00002f}, {1, 1.00002f}}},
    };
    for (const Case& c : cases) {
        fake::ClearCalls();
        fake::ClearVertices();
        Game->DrawLine(c.a, c.b, c.w, 0xFF0000FF);
        ExpectVertices(c.corners, c.name);
        EXPECT_EQ(ColorsSet(), std::vector<TColor32>{0xFF0000FF}) << c.name;
    }
    ExpectNoBlock();
}

}  // namespace
