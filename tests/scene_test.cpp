// The frame composition on the recording GL: the clear and the view, the one world block of
// quads, the pipes, the score line and the START prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/fake/fake.h"
#include "tests/support/game_fixture.h"

namespace {

// One glBegin ... glEnd with the texture that was bound when it began.
struct Block {
    // 0 means no texture, which is how the world's block is told from the blocks of text.
    GLuint Texture = 0;
    int64_t Mode = 0;
    std::vector<fake::Vertex> Vertices;
};

// Replays the recorded calls into blocks, tracking the current colour, texture coordinate and
// bound texture as GL would.
std::vector<Block> Blocks() {
    std::vector<Block> blocks;
    GLuint bound = 0;
    // Colour and texture coordinate carry over from one block to the next, as they do in GL. A
    // vertex gets a copy of whatever is current when it is sent.
    fake::Vertex current{};
    // Vertices sent outside a block are passed over. Without this check the first of them could
    // reach for the last block of an empty list.
    bool open = false;
    for (const fake::Call& call : fake::Calls()) {
        const std::string& name = call.Name;
        if (name == "glBindTexture") {
            // The first argument is the target; the texture's name is the second.
            bound = static_cast<GLuint>(call.Ints[1]);
        } else if (name == "glColor4fv") {
            current.R = static_cast<float>(call.Reals[0]);
            current.G = static_cast<float>(call.Reals[1]);
            current.B = static_cast<float>(call.Reals[2]);
            current.A = static_cast<float>(call.Reals[3]);
        } else if (name == "glTexCoord2f") {
            current.S = static_cast<float>(call.Reals[0]);
            current.T = static_cast<float>(call.Reals[1]);
        } else if (name == "glBegin") {
            blocks.push_back({bound, call.Ints[0], {}});
            open = true;
        } else if (name == "glEnd") {
            open = false;
        } else if (name == "glVertex2f" && open) {
            current.X = static_cast<float>(call.Reals[0]);
            current.Y = static_cast<float>(call.Reals[1]);
            blocks.back().Vertices.push_back(current);
        }
    }
    return blocks;
}

// A text as one textured block shows it: the characters read back from the atlas cells, the
// anchor (the first quad's top left: every glyph here sits at the cell's corner) and the scale.
struct Text {
    std::string Chars;
    TVec2 Anchor{};
    // World units per atlas pixel.
    float Scale = 0;
    float Alpha = 0;
    GLuint Texture = 0;
};

Text ReadText(const Block& block, const TFont& font) {
    Text text;
    text.Texture = block.Texture;
    // The size of a cell in texture coordinates; with cells of 32 in a 512 atlas it is 1/16 both
    // ways.
    const float cellS = static_cast<float>(font.CellWidth) / font.TexWidth;
    const float cellT = static_cast<float>(font.CellHeight) / font.TexHeight;
    // A character is one quad, and its first vertex holds the cell's corner. The bound leaves out
    // an incomplete quad at the end.
    for (size_t i = 0; i + 3 < block.Vertices.size(); i += 4) {
        const fake::Vertex& v = block.Vertices[i];
        // Rounding to the nearest cell absorbs float error that a cast would turn into the cell
        // before. 'S' is 83: S = 3/16 and T = 5/16 give column 3, row 5, and 5 * 16 + 3 = 83.
        int column = static_cast<int>(std::nearbyint(v.S / cellS));
        int row = static_cast<int>(std::nearbyint(v.T / cellT));
        text.Chars += static_cast<char>(row * 16 + column);
    }
    if (!block.Vertices.empty()) {
        const fake::Vertex& v = block.Vertices[0];
        text.Anchor = {v.X, v.Y};
        // Vertex 1 is the top right corner, so the quad's width divided by the cell's width in
        // pixels gives the scale.
        text.Scale = (block.Vertices[1].X - v.X) / font.CellWidth;
        text.Alpha = v.A;
    }
    return text;
}

// Each outlined text is several textured blocks of the same characters in a row; this gives
// every such run as its blocks, in drawing order.
std::vector<std::vector<Text>> TextRuns(const std::vector<Block>& blocks, const TFont& font) {
    std::vector<std::vector<Text>> runs;
    for (const Block& block : blocks) {
        if (block.Texture == 0) continue;
        Text text = ReadText(block, font);
        // A change of characters starts a new run, so two equal texts drawn one after the other
        // would merge into one. The last block of a run is the text itself, on top of its outline
        // copies.
        if (runs.empty() || runs.back().back().Chars != text.Chars) runs.emplace_back();
        runs.back().push_back(text);
    }
    return runs;
}

std::vector<std::string> TextLines(const std::vector<Block>& blocks, const TFont& font) {
    std::vector<std::string> lines;
    for (const auto& run : TextRuns(blocks, font)) lines.push_back(run.back().Chars);
    return lines;
}

std::vector<std::string> GlNames() {
    std::vector<std::string> names;
    for (const auto& call : fake::Calls()) {
        // Looking for "gl" at position 0 alone tests for a prefix; recorded calls with other names
        // are left out.
        if (call.Name.rfind("gl", 0) == 0) names.push_back(call.Name);
    }
    return names;
}

// Glyph widths that differ from character to character, and a normal-weight atlas far narrower
// than the bold one, so a width taken from the wrong text or the wrong atlas shows.
int BoldWidth(unsigned char c) {
    // Widths run from 10 to 22 and heights from 20 to 28, within the cell of 32. 'A' is 65, which
    // makes it 10 wide and 22 high.
    return 10 + c % 13;
}
int BoldHeight(unsigned char c) {
    return 20 + c % 9;
}
int BoldTextWidth(const std::string& text) {
    int w = 0;
    // The characters are read as unsigned so that the remainder can't be negative. "START" adds up
    // to 15 + 16 + 10 + 14 + 16 = 71.
    for (unsigned char c : text) w += BoldWidth(c);
    return w;
}

class SceneTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Game->Start();
        fake::SetClientSize(900, 520);
        // The fonts are filled in after Start, so the tests measure with these figures whatever
        // Start leaves in them. 512 / 32 gives 16 cells to a row, the layout ReadText counts on.
        for (TFont* font : {&Game->Font, &Game->BoldFont}) {
            font->CellWidth = 32;
            font->CellHeight = 32;
            font->TexWidth = 512;
            font->TexHeight = 512;
            for (int c = 0; c < 256; ++c) {
                const bool bold = font == &Game->BoldFont;
                font->Glyphs[c] = {bold ? BoldWidth(c) : 3, bold ? BoldHeight(c) : 4, 0, 0};
            }
        }
        // The names have to be non-zero, since 0 stands for no texture, and different, so that a
        // block shows which font it was drawn with.
        Game->Font.Texture = 41;
        Game->BoldFont.Texture = 42;
        fake::ClearCalls();
        fake::ClearVertices();
    }
    void ClearRecording() {
        fake::ClearCalls();
        fake::ClearVertices();
    }
};

TEST_F(SceneTest, DrawsOneWorldBlockThenTheTextOfTheRoundState) {
    struct Case {
        const char* name;
        bool playing;
        bool crashed;
        int32_t score;
        int32_t highScore;
        // A pipe takes 28 quads, seven for each of its two bodies and two caps, and six pipes make
        // 168.
        size_t worldQuads;  // 168 pipe quads, the burst's 12, the bird's 85 or 39
        std::vector<std::string> lines;
    };
    // START shows while waiting, with the high score above it once there is one. During a round,
    // the crash pause included, the score line stands alone, even where a high score exists.
    const Case cases[] = {
        {"waiting, first round", false, false, 0, 0, 168 + 85, {"START"}},
        {"waiting after a round of 1", false, false, 0, 1, 168 + 85, {"HIGH SCORE: 1", "START"}},
        {"playing", true, false, 0, 3, 168 + 85, {"SCORE: 0"}},
        {"crash pause", true, true, 12, 3, 168 + 12 + 39, {"SCORE: 12"}},
    };
    for (const Case& c : cases) {
        Game->Playing = c.playing;
        Game->Crash.Crashed = c.crashed;
        Game->Crash.Point = {-8, 1};
        Game->Score = c.score;
        Game->HighScore = c.highScore;
        ClearRecording();
        Game->Render();
        std::vector<Block> blocks = Blocks();
        ASSERT_FALSE(blocks.empty()) << c.name;
        EXPECT_EQ(blocks[0].Texture, 0u) << c.name;
        EXPECT_EQ(blocks[0].Mode, GL_QUADS) << c.name;
        // The exact count shows that pipes, burst and bird share this one block and that nothing
        // else is drawn in it.
        EXPECT_EQ(blocks[0].Vertices.size(), 4 * c.worldQuads) << c.name;
        for (size_t i = 1; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].Texture, Game->BoldFont.Texture) << c.name << ", block " << i;
        }
        EXPECT_EQ(TextLines(blocks, Game->BoldFont), c.lines) << c.name;
    }
}

TEST_F(SceneTest, ScalesTheViewSoTheShorterSideSpansTwentyUnits) {
    struct Case {
        int width, height;
        float sx, sy;
    };
    // Clip space runs from -1 to 1, so 20 units across the shorter side need a scale of 2 / 20 =
    // 0.1. The longer side gets less and shows more of the world: at 900 x 520 the width spans
    // about 34.6 units, at 400 x 800 the height spans 40.
    const Case cases[] = {
        {900, 520, 0.1f * 520 / 900, 0.1f},
        {400, 800, 0.1f, 0.05f},
        {600, 600, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        fake::SetClientSize(c.width, c.height);
        ClearRecording();
        Game->Render();
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        std::vector<std::string> names = GlNames();
        ASSERT_GE(names.size(), 9u) << size;
        // Both matrices have to be loaded before the block begins, as GL doesn't allow matrix
        // calls between glBegin and glEnd. The size check above keeps the range inside the list.
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9),
                  (std::vector<std::string>{"glClearColor", "glClear", "glEnable", "glBlendFunc",
                                            "glMatrixMode", "glLoadMatrixf", "glMatrixMode",
                                            "glLoadMatrixf", "glBegin"}))
            << size;
        auto modes = fake::CallsNamed("glMatrixMode");
        ASSERT_EQ(modes.size(), 2u) << size;
        // The mode picks the matrix that the next load replaces, so this order also tells which
        // recorded matrix is which.
        EXPECT_EQ(modes[0].Ints[0], GL_MODELVIEW) << size;
        EXPECT_EQ(modes[1].Ints[0], GL_PROJECTION) << size;
        auto matrices = fake::CallsNamed("glLoadMatrixf");
        ASSERT_EQ(matrices.size(), 2u) << size;
        std::vector<double> identity(16, 0.0);
        std::vector<double> projection(16, 0.0);
        for (int i : {0, 5, 10, 15}) identity[i] = projection[i] = 1;
        EXPECT_EQ(matrices[0].Reals, identity) << size;
        // Elements 0 and 5 scale X and Y. The rest stays as in the identity, so nothing is shifted
        // and the world's origin is in the middle of the window.
        projection[0] = c.sx;
        projection[5] = c.sy;
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(matrices[1].Reals[i], projection[i]) << size << ", element " << i;
        }
    }
}

TEST_F(SceneTest, AnEmptyClientAreaGetsTheSkyAlone) {
    // With a side of 0 the scale between the two sides can't be worked out, so drawing ends after
    // the clear and the blend set-up: no matrix is loaded and no block begun.
    const int sizes[][2] = {{0, 520}, {900, 0}, {0, 0}};
    for (const auto& size : sizes) {
        fake::SetClientSize(size[0], size[1]);
        ClearRecording();
        Game->Render();
        const std::string name = std::to_string(size[0]) + " x " + std::to_string(size[1]);
        EXPECT_EQ(GlNames(),
                  (std::vector<std::string>{"glClearColor", "glClear", "glEnable", "glBlendFunc"}))
            << name;
        auto clear = fake::CallsNamed("glClearColor");
        ASSERT_EQ(clear.size(), 1u);
        EXPECT_FLOAT_EQ(clear[0].Reals[0], 79 / 255.0f);
        EXPECT_FLOAT_EQ(clear[0].Reals[1], 190 / 255.0f);
        EXPECT_EQ(clear[0].Reals[2], 1.0);
        EXPECT_EQ(clear[0].Reals[3], 1.0);
        EXPECT_EQ(fake::CallsNamed("glClear")[0].Ints[0], GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(fake::CallsNamed("glEnable")[0].Ints[0], GL_BLEND);
        // The usual blend for transparency: the new colour weighted by its alpha, over what is
        // already there.
        EXPECT_EQ(fake::CallsNamed("glBlendFunc")[0].Ints,
                  (std::vector<int64_t>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    }
}

TEST_F(SceneTest, TextLinesSitWhereTheyBelong) {
    struct Case {
        const char* text;
        bool playing;
        int32_t score, highScore;
        TVec2 anchor;
        float scale;
        float outline;  // in atlas pixels
    };
    // Widths are in atlas pixels. Half the width at scale 0.05 is the width * 0.025, so "START"
    // with its 71 pixels begins at X = -1.775.
    const float scoreWidth = static_cast<float>(BoldTextWidth("SCORE: 7"));
    const float startWidth = static_cast<float>(BoldTextWidth("START"));
    const float capitalHeight = static_cast<float>(BoldHeight('A'));
    const Case cases[] = {
        // Centred, hanging from the top of the view.
        {"SCORE: 7", true, 7, 40, {-scoreWidth * 0.025f, 10}, 0.05f, 2},
        // Not centred: it starts left of where a square view ends.
        {"HIGH SCORE: 40", false, 0, 40, {-12, 9.7f}, 0.04f, 1},
        // Centred on the origin, half a capital's height above it.
        {"START", false, 0, 40, {-startWidth * 0.025f, capitalHeight * 0.025f}, 0.05f, 1},
    };
    // The prompt's alpha depends on the clock, and every line is expected at alpha 1 below.
    fake::SetTicks(500);  // the prompt fully shown
    for (const Case& c : cases) {
        Game->Playing = c.playing;
        Game->Score = c.score;
        Game->HighScore = c.highScore;
        ClearRecording();
        Game->Render();
        const Text* found = nullptr;
        const Text* firstCopy = nullptr;
        // The runs are kept in a variable of their own because the two pointers point into them
        // until the end of the case.
        auto runs = TextRuns(Blocks(), Game->BoldFont);
        for (const auto& run : runs) {
            if (run.back().Chars == c.text) {
                found = &run.back();
                firstCopy = &run.front();
            }
        }
        ASSERT_NE(found, nullptr) << c.text;
        EXPECT_FLOAT_EQ(found->Anchor.X, c.anchor.X) << c.text;
        EXPECT_FLOAT_EQ(found->Anchor.Y, c.anchor.Y) << c.text;
        EXPECT_FLOAT_EQ(found->Scale, c.scale) << c.text;
        EXPECT_FLOAT_EQ(found->Alpha, 1.0f) << c.text;
        // The first outline copy is shifted left by the outline width.
        EXPECT_NEAR(firstCopy->Anchor.X, c.anchor.X - c.outline * c.scale, 1e-5) << c.text;
        EXPECT_FLOAT_EQ(firstCopy->Anchor.Y, c.anchor.Y) << c.text;
    }
}

TEST_F(SceneTest, StartPromptBlinksTwiceEveryTwoSeconds) {
    // The values fit the absolute sine of half a turn per 1000 ticks, cut to a whole byte: at 100
    // ticks 0.309 * 255 = 78.8 gives 78. The last count is 500 into its period. Cut to 32 bits it
    // would be 4294966020, only 20 into one, and the prompt would be almost invisible.
    const struct {
        uint64_t ticks;
        int alpha;
    } cases[] = {
        {0, 0},      {100, 78},   {250, 180},
        {500, 255},  {1000, 0},   {1100, 78},
        {1500, 255}, {2500, 255}, {1099511626500ull, 255},  // past 32 bits
    };
    for (const auto& c : cases) {
        fake::SetTicks(c.ticks);
        ClearRecording();
        Game->Render();
        auto runs = TextRuns(Blocks(), Game->BoldFont);
        // The prompt is drawn even at alpha 0, so there is text to read at every tick count.
        ASSERT_FALSE(runs.empty()) << c.ticks;
        // START is drawn last, and the last block of its run is the text on top of the outline.
        const Text& prompt = runs.back().back();
        EXPECT_EQ(prompt.Chars, "START");
        EXPECT_EQ(std::nearbyint(prompt.Alpha * 255), c.alpha) << c.ticks;
    }
}

// The quads of one pipe block's black outline, two green halves and soft edge, against the
// rectangle of the body or cap they stand for.
void ExpectPipeBlock(const std::vector<fake::Vertex>& v, size_t first, TRectF r,
                     const std::string& name) {
    auto bounds = [&](size_t from, size_t count) {
        // The box starts inside out, so the first vertex sets all four sides. It checks the extent
        // of the quads and not the order of their vertices.
        TRectF b{1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t i = from; i < from + count; ++i) {
            b = {std::min(b.X0, v[i].X), std::min(b.Y0, v[i].Y), std::max(b.X1, v[i].X),
                 std::max(b.Y1, v[i].Y)};
        }
        return b;
    };
    auto expectRect = [&](TRectF got, TRectF want, const char* what) {
        EXPECT_NEAR(got.X0, want.X0, 1e-5) << name << ", " << what;
        EXPECT_NEAR(got.Y0, want.Y0, 1e-5) << name << ", " << what;
        EXPECT_NEAR(got.X1, want.X1, 1e-5) << name << ", " << what;
        EXPECT_NEAR(got.Y1, want.Y1, 1e-5) << name << ", " << what;
    };
    const float m = (r.X0 + r.X1) / 2;
    // The seven quads come in a fixed order: outline at 0, left half at 4, right half at 8, and
    // the four quads of the soft edge from 12 to 27. The halves are drawn over the larger outline
    // and leave 0.1 of black showing around them.
    expectRect(bounds(first, 4), {r.X0 - 0.1f, r.Y0 - 0.1f, r.X1 + 0.1f, r.Y1 + 0.1f}, "outline");
    expectRect(bounds(first + 4, 4), {r.X0, r.Y0, m, r.Y1}, "left half");
    expectRect(bounds(first + 8, 4), {m, r.Y0, r.X1, r.Y1}, "right half");
    expectRect(bounds(first + 12, 16), {r.X0 - 0.2f, r.Y0 - 0.2f, r.X1 + 0.2f, r.Y1 + 0.2f},
               "soft edge");
    auto rgba = [&](size_t i) {
        // Turned back into bytes, the colours can be compared exactly despite float rounding.
        return std::vector<int>{static_cast<int>(std::nearbyint(v[i].R * 255)),
                                static_cast<int>(std::nearbyint(v[i].G * 255)),
                                static_cast<int>(std::nearbyint(v[i].B * 255)),
                                static_cast<int>(std::nearbyint(v[i].A * 255))};
    };
    EXPECT_EQ(rgba(first), (std::vector<int>{0, 0, 0, 255})) << name;
    EXPECT_EQ(rgba(first + 4), (std::vector<int>{106, 252, 118, 255})) << name;
    EXPECT_EQ(rgba(first + 8), (std::vector<int>{47, 212, 61, 255})) << name;
    // The soft edge fades from black at the outline to nothing 0.1 further out.
    for (size_t i = first + 12; i < first + 28; ++i) {
        // 0.15 is midway between the outline's edge at 0.1 and the outer edge at 0.2, so rounding
        // can't put a vertex on the wrong side.
        const bool outer = v[i].X < r.X0 - 0.15f || v[i].X > r.X1 + 0.15f ||
                           v[i].Y < r.Y0 - 0.15f || v[i].Y > r.Y1 + 0.15f;
        EXPECT_EQ(rgba(i), (std::vector<int>{0, 0, 0, outer ? 0 : 255})) << name << ", " << i;
    }
}

TEST_F(SceneTest, PipeHalvesAreOutlinedTwoToneBlocksCappedAtTheGap) {
    struct Case {
        const char* name;
        TPipe pipe;
        TRectF blocks[4];  // lower body, lower cap, upper body, upper cap
    };
    // A gap of 6 around height 1 is open from -2 to 4. The caps are 1 high, stand right at the gap
    // and reach 0.2 past the body on both sides; the bodies are 2 wide and end 20 from the gap's
    // centre, at -19 and 21. In the shut case the gap of 8 counts as 0, so everything starts from
    // -2.
    const Case cases[] = {
        {"plain gap of 6 at height 1",
         {0, 1, 6, 1, 0, false, false},
         {{-1, -19, 1, -2}, {-1.2f, -3, 1.2f, -2}, {-1, 4, 1, 21}, {-1.2f, 4, 1.2f, 5}}},
        // Far from the bird an opening gap is shut: the two caps meet at the gap centre.
        {"shut opening gap",
         {10, -2, 8, 1, 0, true, false},
         {{9, -22, 11, -2}, {8.8f, -3, 11.2f, -2}, {9, -2, 11, 18}, {8.8f, -2, 11.2f, -1}}},
    };
    for (const Case& c : cases) {
        Game->Pipes[0] = c.pipe;
        ClearRecording();
        // The pipe is drawn on its own and not through Render, so its vertices begin at index 0.
        Game->Pipes[0].Draw();
        const auto& v = fake::Vertices();
        ASSERT_EQ(v.size(), 4u * 28) << c.name;
        for (int block = 0; block < 4; ++block) {
            // 28 vertices belong to one block. A body comes before its cap, so the cap covers the
            // end of the body.
            ExpectPipeBlock(v, 28 * block, c.blocks[block],
                            std::string(c.name) + ", block " + std::to_string(block));
        }
    }
}

}  // namespace
