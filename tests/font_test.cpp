// Font atlases, text drawing, numbers as text and the GL error report, on the recording fake
// and its box rasteriser (platform/fake/fake_font.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/game.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_font.h"
#include "render/text.h"
#include "tests/support/game_fixture.h"

namespace {

// Where a call of that name first appears in the log, or -1.
int IndexOf(const std::vector<std::string>& names, const std::string& name, int from = 0) {
    // The search starts at from, but the result counts from the start of the log, so results of
    // different searches can be compared as positions in time.
    for (int i = from; i < static_cast<int>(names.size()); ++i) {
        if (names[i] == name) return i;
    }
    return -1;
}

TEST(FontAtlas, MakesTheFontAndBitmapItNeedsAndFreesThemAll) {
    for (bool bold : {false, true}) {
        fake::Reset();
        TFont font{};
        font.Init("Arial", bold);
        EXPECT_EQ(font.FontHeight, 32);
        EXPECT_EQ(font.Name, "Arial");

        auto dcs = fake::CallsNamed("CreateCompatibleDC");
        ASSERT_EQ(dcs.size(), 1u);
        EXPECT_EQ(dcs[0].Ints[0], 0) << "compatible with the screen";
        // The fake logs a call's result after its arguments: here the null argument, then the new
        // DC.
        const int64_t dc = dcs[0].Ints[1];
        EXPECT_EQ(fake::CallsNamed("SetMapMode")[0].Ints, (std::vector<int64_t>{dc, MM_TEXT}));

        auto fonts = fake::CallsNamed("CreateFontA");
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0].Text, "Arial");
        // The 13 numeric arguments come first. The face name is kept in Text, and the new font's
        // handle follows as number 13.
        const std::vector<int64_t> args(fonts[0].Ints.begin(), fonts[0].Ints.begin() + 13);
        EXPECT_EQ(args,
                  (std::vector<int64_t>{32, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                        ANTIALIASED_QUALITY, VARIABLE_PITCH}));

        auto dibs = fake::CallsNamed("CreateDIBSection");
        ASSERT_EQ(dibs.size(), 1u);
        // dc, then the header field by field, then usage, section and offset.
        EXPECT_EQ(std::vector<int64_t>(dibs[0].Ints.begin() + 1, dibs[0].Ints.begin() + 15),
                  (std::vector<int64_t>{sizeof(BITMAPINFOHEADER), font.TexWidth, -font.TexHeight, 1,
                                        32, BI_RGB, 0, 0, 0, 0, 0, DIB_RGB_COLORS, 0, 0}));
        // The DIB's arguments fill 0 to 14: the DC, eleven header fields, then usage, section and
        // offset. The handle is number 15.
        const int64_t hfont = fonts[0].Ints[13], bitmap = dibs[0].Ints[15];

        auto selects = fake::CallsNamed("SelectObject");
        // Just two selections means that the DC's former font and bitmap are never put back. The
        // new ones stay selected until the DC is deleted, which is why the order of deletion below
        // matters.
        ASSERT_EQ(selects.size(), 2u);
        EXPECT_EQ(selects[0].Ints, (std::vector<int64_t>{dc, hfont}));
        EXPECT_EQ(selects[1].Ints, (std::vector<int64_t>{dc, bitmap}));
        // White text on black makes a colour byte of the bitmap usable directly as coverage.
        EXPECT_EQ(fake::CallsNamed("SetTextColor")[0].Ints[1], 0xFFFFFF);
        EXPECT_EQ(fake::CallsNamed("SetBkColor")[0].Ints[1], 0);
        EXPECT_EQ(fake::CallsNamed("SetTextAlign")[0].Ints[1], 0);

        // Measuring pass and rendering pass each ask for every code once, one character each.
        auto extents = fake::CallsNamed("GetTextExtentPoint32A");
        ASSERT_EQ(extents.size(), 512u);
        auto draws = fake::CallsNamed("ExtTextOutA");
        ASSERT_EQ(draws.size(), 256u);
        for (int code = 0; code < 256; ++code) {
            // Only the first 256 measurements, those of the measuring pass, are compared by code.
            // Code 0 counts too: its text is one zero byte, not an empty string.
            EXPECT_EQ(extents[code].Text, std::string(1, static_cast<char>(code)));
            EXPECT_EQ(draws[code].Text, std::string(1, static_cast<char>(code)));
            // x, y, options, rectangle, length, spacing array
            EXPECT_EQ(std::vector<int64_t>(draws[code].Ints.begin() + 3, draws[code].Ints.end()),
                      (std::vector<int64_t>{ETO_OPAQUE, 0, 1, 0}));
        }

        // The DC goes first, so that the bitmap and the font can be deleted after it.
        auto names = fake::CallNames();
        const int deleteDc = IndexOf(names, "DeleteDC");
        // IndexOf gives -1 for a missing call, and any later position would be greater than that,
        // so the call's presence is settled first.
        ASSERT_GE(deleteDc, 0);
        // The bitmap's bits are the source of the upload, so nothing is freed until the upload and
        // its error check are over.
        EXPECT_GT(deleteDc, IndexOf(names, "glGetError"));
        auto deletes = fake::CallsNamed("DeleteObject");
        ASSERT_EQ(deletes.size(), 2u);
        EXPECT_EQ(deletes[0].Ints[0], bitmap);
        EXPECT_EQ(deletes[1].Ints[0], hfont);
        EXPECT_GT(IndexOf(names, "DeleteObject"), deleteDc);
        EXPECT_EQ(fake::LiveGdiObjects(), 0u) << (bold ? "bold" : "regular");
    }
}

TEST(FontAtlas, SizesTheTextureFromTheLargestCharacterAndCentresEachOne) {
    struct Case {
        const char* name;
        int width, height;       // every character
        int code, codeW, codeH;  // one character of another size
        int texW, texH, cellW, cellH;
        int offsetX, offsetY;  // of that character
    };
    // Each side is the power of two for 16 times the largest size, a cell is a sixteenth of it,
    // and an offset is half the free space. With 33 high, 528 needs 1024, the cell is 64 and (64 -
    // 33) / 2 gives 15. With 201 wide, 3216 is capped at 2048, the cell is 128 and (128 - 201) / 2
    // gives -36, not -37. With size 0 the side stays 1 and the cell becomes 1 / 16 = 0.
    const Case cases[] = {
        {"30 x 32, one 17 wide", 30, 32, 'x', 17, 32, 512, 512, 32, 32, 7, 0},
        {"1024 across, 512 down", 20, 30, 'W', 60, 32, 1024, 512, 64, 32, 2, 0},
        {"odd margins truncate", 30, 25, 'i', 7, 25, 512, 512, 32, 32, 12, 3},
        {"a 33-pixel character doubles the height", 10, 20, 'g', 10, 33, 256, 1024, 16, 64, 3, 15},
        {"capped at 2048: negative offsets truncate towards zero", 30, 32, 'M', 201, 140, 2048,
         2048, 128, 128, -36, -6},
        {"tiny characters", 1, 1, 'a', 1, 1, 16, 16, 1, 1, 0, 0},
        {"no characters at all", 0, 0, 'a', 0, 0, 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        fake::Reset();
        // The sizes must be in place before Init, which measures the characters to choose the
        // texture's size.
        fake::SetAllGlyphSizes(c.width, c.height);
        fake::SetGlyphSize(c.code, c.codeW, c.codeH);
        TFont font{};
        font.Init("Arial", false);
        EXPECT_EQ(font.TexWidth, c.texW) << c.name;
        EXPECT_EQ(font.TexHeight, c.texH) << c.name;
        EXPECT_EQ(font.CellWidth, c.cellW) << c.name;
        EXPECT_EQ(font.CellHeight, c.cellH) << c.name;
        const TGlyph& g = font.Glyphs[c.code];
        EXPECT_EQ(g.Width, c.codeW) << c.name;
        EXPECT_EQ(g.Height, c.codeH) << c.name;
        EXPECT_EQ(g.OffsetX, c.offsetX) << c.name;
        EXPECT_EQ(g.OffsetY, c.offsetY) << c.name;
        // Every character is drawn at its own cell's corner plus its offsets.
        auto draws = fake::CallsNamed("ExtTextOutA");
        ASSERT_EQ(draws.size(), 256u) << c.name;
        // The low four bits of the code choose the column and the rest the row. 'W' is 87, column
        // 7 and row 5, so in the case with 64 x 32 cells it is drawn at 7 * 64 + 2 = 450 across
        // and 5 * 32 + 0 = 160 down.
        EXPECT_EQ(draws[c.code].Ints[1], (c.code % 16) * c.cellW + c.offsetX) << c.name;
        EXPECT_EQ(draws[c.code].Ints[2], (c.code / 16) * c.cellH + c.offsetY) << c.name;
        const auto& texture = fake::Textures().at(font.Texture);
        EXPECT_EQ(texture.Width, c.texW) << c.name;
        EXPECT_EQ(texture.Height, c.texH) << c.name;
    }
}

TEST(FontAtlas, EveryTexelIsWhiteWithTheRenderedRedAsAlpha) {
    fake::Reset();
    // Sizes that differ per character; the widest needs 1024 texels across, the tallest 512 down.
    for (int code = 0; code < 256; ++code) {
        // Widths run from 10 to 46 and heights from 20 to 32, so offsets vary from cell to cell
        // and a glyph centred with another's size would show.
        fake::SetGlyphSize(code, 10 + code % 37, 20 + code % 13);
    }
    // This one character decides the width: 16 * 60 = 960, which needs 1024. Without it the widest
    // would be 46, and 736 would need 1024 as well but leave wider margins.
    fake::SetGlyphSize('W', 60, 32);
    TFont font{};
    font.Init("Arial", false);
    // The loops below index by these sizes, so a wrong size ends the test here.
    ASSERT_EQ(font.TexWidth, 1024);
    ASSERT_EQ(font.TexHeight, 512);
    const auto& texels = fake::Textures().at(font.Texture).Texels;
    ASSERT_EQ(texels.size(), 1024u * 512u * 4u);
    // Init has already freed its bitmap; the fake keeps the pixels of the last one deleted so that
    // they can be compared with the texture.
    const auto& bitmap = fake::LastDeletedBitmap();
    ASSERT_EQ(bitmap.Pixels.size(), texels.size());

    int wrong = 0, colourFringes = 0;
    // The limit is looked at between rows, so a bad row is reported in full before the loop stops.
    for (int y = 0; y < font.TexHeight && wrong < 10; ++y) {
        for (int x = 0; x < font.TexWidth; ++x) {
            // The reverse of the drawing position: with 64 x 32 cells, texel (450, 160) is in
            // column 7, row 5, and 5 * 16 + 7 = 87 is 'W'.
            const int code = (y / font.CellHeight) * 16 + x / font.CellWidth;
            const TGlyph& g = font.Glyphs[code];
            // Position inside the glyph itself. It is negative in the left and top margins of the
            // cell, where no ink is expected.
            const int gx = x % font.CellWidth - g.OffsetX, gy = y % font.CellHeight - g.OffsetY;
            const bool ink = gx >= 0 && gy >= 0 && gx < g.Width && gy < g.Height;
            const int expected = ink ? fake::GlyphCoverage(code, gx, gy) : 0;
            const size_t i = (static_cast<size_t>(y) * font.TexWidth + x) * 4;
            // Bytes 0 and 2 are blue and red. If they were equal everywhere, an atlas that took
            // its alpha from blue would pass unnoticed.
            if (bitmap.Pixels[i] != bitmap.Pixels[i + 2]) ++colourFringes;
            // Even texels without ink must be white: linear filtering mixes the colours of
            // neighbours, and black ones would darken the edges of the letters.
            if (texels[i] != 255 || texels[i + 1] != 255 || texels[i + 2] != 255 ||
                texels[i + 3] != expected) {
                ADD_FAILURE() << "texel (" << x << ", " << y << ") of code " << code << ": "
                              << int(texels[i]) << " " << int(texels[i + 1]) << " "
                              << int(texels[i + 2]) << " " << int(texels[i + 3])
                              << ", expected alpha " << expected;
                ++wrong;
            }
        }
    }
    EXPECT_GT(colourFringes, 0) << "blue and red must differ for the alpha's source to show";
}

TEST(FontAtlas, UploadsWithAlignmentOneLinearRepeatAndNoTextureLeftBound) {
    fake::Reset();
    TFont font{};
    font.Init("Arial", true);
    ASSERT_NE(font.Texture, 0u);
    auto names = fake::CallNames();
    const int store = IndexOf(names, "glPixelStorei"), upload = IndexOf(names, "glTexImage2D");
    ASSERT_GE(store, 0);
    // glPixelStorei affects only uploads that come after it, so its place before glTexImage2D
    // matters as much as its value.
    EXPECT_LT(store, upload);
    EXPECT_EQ(fake::UnpackAlignment(), 1);
    // Image and parameters go to whichever texture is bound, so the atlas must be bound before
    // either is set.
    EXPECT_EQ(fake::CallsNamed("glBindTexture").front().Ints,
              (std::vector<int64_t>{GL_TEXTURE_2D, font.Texture}));
    EXPECT_EQ(fake::CallsNamed("glTexImage2D")[0].Ints,
              (std::vector<int64_t>{GL_TEXTURE_2D, 0, GL_RGBA, font.TexWidth, font.TexHeight, 0,
                                    GL_RGBA, GL_UNSIGNED_BYTE}));
    const auto& parameters = fake::Textures().at(font.Texture).Parameters;
    // The whole map is compared, so an extra parameter fails too. The minifying filter can't be
    // left out: GL's default needs mipmaps, and a texture with level 0 alone would then be
    // incomplete.
    EXPECT_EQ(parameters, (std::map<GLenum, GLint>{{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                                   {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                                   {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                                   {GL_TEXTURE_MAG_FILTER, GL_LINEAR}}));
    EXPECT_EQ(fake::CallsNamed("glBindTexture").back().Ints,
              (std::vector<int64_t>{GL_TEXTURE_2D, 0}));
    EXPECT_EQ(fake::CountCalls("glGetError"), 1u) << "no error pending: one look";
    // Searching from the upload finds the bind after it, the one that unbinds the atlas; the error
    // check has to follow even that.
    EXPECT_GT(IndexOf(names, "glGetError"), IndexOf(names, "glBindTexture", upload));

    // Emptying the log here leaves only what Done itself calls.
    fake::ClearCalls();
    font.Done();
    // The arguments are a count of one and the texture's name. Done leaves the name in the font,
    // so it can still be used here to look the texture up.
    EXPECT_EQ(fake::CallsNamed("glDeleteTextures")[0].Ints,
              (std::vector<int64_t>{1, font.Texture}));
    EXPECT_EQ(fake::Textures().count(font.Texture), 0u);
}

TEST(FontAtlas, WithoutABitmapTheAtlasIsTransparentAndNothingCrashes) {
    fake::Reset();
    // CreateDIBSection now fails, so Init has no pixels to copy and must still upload a texture of
    // the full size.
    fake::FailDibSections(true);
    TFont font{};
    font.Init("Arial", false);
    const auto& texels = fake::Textures().at(font.Texture).Texels;
    ASSERT_EQ(texels.size(), static_cast<size_t>(font.TexWidth) * font.TexHeight * 4);
    // Starting at 3 in steps of 4 visits the alpha bytes alone; i / 4 in the message is the
    // texel's number.
    for (size_t i = 3; i < texels.size(); i += 4) ASSERT_EQ(texels[i], 0) << i / 4;
    EXPECT_EQ(fake::LiveGdiObjects(), 0u);
}

// A 512 x 512 atlas of 32 x 32 cells for characters 30 high (OffsetY 1), with 'A' 20 wide, 'B'
// 30 wide and '\xE9' 11 wide.
class FontDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Order matters: the sizes are set after the reset and before Init measures them, and the
        // logs are cleared last, so a test sees only its own drawing calls. The widest character,
        // 30, needs 480 and so gets 512, which makes the cells 32 wide.
        fake::Reset();
        fake::SetAllGlyphSizes(30, 30);
        fake::SetGlyphSize('A', 20, 30);
        fake::SetGlyphSize('B', 30, 30);
        fake::SetGlyphSize(0xE9, 11, 30);
        font.Init("Arial", false);
        // A fatal failure in SetUp keeps the test body from running with other cell sizes than its
        // numbers assume.
        ASSERT_EQ(font.TexWidth, 512);
        ASSERT_EQ(font.TexHeight, 512);
        fake::ClearCalls();
        fake::ClearVertices();
    }
    TFont font{};
};

TEST_F(FontDrawTest, DrawsOneWholeCellPerCharacterAdvancingByItsWidth) {
    font.DrawText({10, 20}, {0.5f, 0.25f}, "AB", RGBA(255, 128, 0, 200));
    struct Expected {
        float s, t, x, y;
    };
    // Texture coordinates are sixteenths: 'A' is 65, or 4 * 16 + 1. Its left edge is 10 - 6 * 0.5
    // = 7, so that the ink rather than the cell starts at the pen, and the cell's 32 texels end at
    // 7 + 32 * 0.5 = 23. For 'B' the pen is at 10 + 20 * 0.5 = 20 and the edge at 20 - 1 * 0.5 =
    // 19.5. The bottom is 19.75 - 32 * 0.25 = 11.75.
    const Expected expected[8] = {
        // 'A': column 1, row 4; OffsetX 6, OffsetY 1.
        {1 / 16.0f, 4 / 16.0f, 7, 19.75f},
        {2 / 16.0f, 4 / 16.0f, 23, 19.75f},
        {2 / 16.0f, 5 / 16.0f, 23, 11.75f},
        {1 / 16.0f, 5 / 16.0f, 7, 11.75f},
        // 'B': column 2, row 4; the pen has moved 20 x 0.5; OffsetX 1, OffsetY 1.
        {2 / 16.0f, 4 / 16.0f, 19.5f, 19.75f},
        {3 / 16.0f, 4 / 16.0f, 35.5f, 19.75f},
        {3 / 16.0f, 5 / 16.0f, 35.5f, 11.75f},
        {2 / 16.0f, 5 / 16.0f, 19.5f, 11.75f},
    };
    const auto& v = fake::Vertices();
    ASSERT_EQ(v.size(), 8u);
    const TColor4f color = ColorToFloats(RGBA(255, 128, 0, 200));
    for (int i = 0; i < 8; ++i) {
        // Exact comparison works because all these numbers are sums of powers of two, which a
        // float holds without rounding.
        EXPECT_EQ(v[i].S, expected[i].s) << i;
        EXPECT_EQ(v[i].T, expected[i].t) << i;
        EXPECT_EQ(v[i].X, expected[i].x) << i;
        EXPECT_EQ(v[i].Y, expected[i].y) << i;
        EXPECT_EQ(v[i].G, color.G) << i;
        EXPECT_EQ(v[i].A, color.A) << i;
    }

    std::vector<std::string> names;
    for (const auto& call : fake::Calls()) {
        // With the calls per vertex left out, what remains shows that the string is one batch: one
        // glBegin and one colour for all its characters.
        if (call.Name != "glTexCoord2f" && call.Name != "glVertex2f") names.push_back(call.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"glEnable", "glBindTexture", "glBegin", "glColor4fv",
                                               "glEnd", "glBindTexture", "glDisable"}));
    EXPECT_EQ(fake::CallsNamed("glEnable")[0].Ints[0], GL_TEXTURE_2D);
    EXPECT_EQ(fake::CallsNamed("glBegin")[0].Ints[0], GL_QUADS);
    EXPECT_EQ(fake::CallsNamed("glBindTexture")[0].Ints[1], font.Texture);
    // The atlas is unbound and texturing switched off, so whatever is drawn next is not textured
    // with letters.
    EXPECT_EQ(fake::CallsNamed("glBindTexture")[1].Ints[1], 0);
    EXPECT_EQ(fake::CallsNamed("glDisable")[0].Ints[0], GL_TEXTURE_2D);
}

TEST_F(FontDrawTest, EmptyTextDrawsNothingButStillSwitchesTexturingOnAndOff) {
    font.DrawText({0, 0}, {1, 1}, "", 0xFFFFFFFF);
    EXPECT_TRUE(fake::Vertices().empty());
    EXPECT_EQ(fake::CountCalls("glEnable"), 1u);
    EXPECT_EQ(fake::CountCalls("glDisable"), 1u);
    EXPECT_EQ(font.TextWidth(""), 0);
    EXPECT_EQ(font.TextHeight(""), 0);
}

TEST_F(FontDrawTest, MeasuresBytesAboveTheAsciiRangeByTheirOwnGlyphs) {
    // GDI gives every character of a font the cell's height; TextHeight takes the largest of the
    // characters' own, as a rasteriser that measured each one would report them.
    font.Glyphs['A'].Height = 32;
    font.Glyphs[0xE9].Height = 17;
    // Widths add up, 20 + 30, while the height is the largest one. "BA" below gives 32 from its
    // second character, so the first can't simply decide.
    EXPECT_EQ(font.TextWidth("AB"), 50);
    EXPECT_EQ(font.TextHeight("B"), 30);
    EXPECT_EQ(font.TextHeight("BA"), 32);
    // Where char is signed, '\xE9' is -23. The code has to turn it into 233 before indexing
    // Glyphs, or it would read in front of the table.
    EXPECT_EQ(font.TextWidth("\xE9"), 11);
    EXPECT_EQ(font.TextHeight("\xE9"), 17);

    font.DrawText({0, 0}, {1, 1}, "\xE9", 0xFFFFFFFF);  // column 9, row 14
    ASSERT_EQ(fake::Vertices().size(), 4u);
    // 233 is 14 * 16 + 9, so a wrong sign would also show as a wrong cell here.
    EXPECT_EQ(fake::Vertices()[0].S, 9 / 16.0f);
    EXPECT_EQ(fake::Vertices()[0].T, 14 / 16.0f);
}

class GameTextTest : public GameFixture {};

TEST_F(GameTextTest, CreatingTheGameBuildsARegularAndABoldAtlasOfArial) {
    // The log still holds the calls made while the fixture created the game, as nothing has
    // cleared it since.
    auto fonts = fake::CallsNamed("CreateFontA");
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].Text, "Arial");
    // Entry 4 is the fifth argument of CreateFontA, the weight. The regular font is made first.
    EXPECT_EQ(fonts[0].Ints[4], FW_NORMAL);
    EXPECT_EQ(fonts[1].Text, "Arial");
    EXPECT_EQ(fonts[1].Ints[4], FW_BOLD);
    EXPECT_NE(Game->Font.Texture, Game->BoldFont.Texture);
    EXPECT_EQ(fake::Textures().count(Game->Font.Texture), 1u);
    EXPECT_EQ(fake::Textures().count(Game->BoldFont.Texture), 1u);
}

TEST_F(GameTextTest, OutlinesInTheInvertedColourLeftRightDownUpThenDrawsTheText) {
    struct Case {
        const char* name;
        bool bold;
        float outline;
        TColor32 color, outlineColor;
    };
    // Each colour channel is inverted as 255 minus its value and alpha is kept: (255, 200, 0, 128)
    // becomes (0, 55, 255, 128), and 0x10, 0x20, 0x30 become 0xEF, 0xDF, 0xCF.
    const Case cases[] = {
        {"bold, half-transparent", true, 2, RGBA(255, 200, 0, 128), RGBA(0, 55, 255, 128)},
        {"regular, opaque white", false, 0.5f, 0xFFFFFFFF, 0xFF000000},
        {"no outline width", true, 0, 0xFF102030, 0xFFEFDFCF},
    };
    for (const Case& c : cases) {
        fake::ClearCalls();
        fake::ClearVertices();
        const TVec2 p{3, 4}, s{0.5f, 0.25f};
        Game->DrawText(p, s, "A", c.color, c.bold, c.outline);
        // Four shifted copies and the text itself, each with its own glBegin. The count stays five
        // even when the outline's width is 0.
        ASSERT_EQ(fake::CountCalls("glBegin"), 5u) << c.name;
        const auto& v = fake::Vertices();
        ASSERT_EQ(v.size(), 20u) << c.name;
        // The outline's width is scaled like the text: with width 2 the copies move 0.5 * 2 = 1
        // sideways but only 0.25 * 2 = 0.5 up and down.
        const float ox = s.X * c.outline, oy = s.Y * c.outline;
        const float shifts[5][2] = {{-ox, 0}, {ox, 0}, {0, -oy}, {0, oy}, {0, 0}};
        // Vertices 16 to 19 are the fifth pass, the unshifted text. The other passes are measured
        // against its first corner.
        const TVec2 plain{v[16].X, v[16].Y};
        for (int pass = 0; pass < 5; ++pass) {
            EXPECT_FLOAT_EQ(v[pass * 4].X, plain.X + shifts[pass][0]) << c.name << " " << pass;
            EXPECT_FLOAT_EQ(v[pass * 4].Y, plain.Y + shifts[pass][1]) << c.name << " " << pass;
            // The text's own colour has to come last, since later quads are drawn over earlier
            // ones.
            const TColor4f want = ColorToFloats(pass < 4 ? c.outlineColor : c.color);
            EXPECT_EQ(v[pass * 4].R, want.R) << c.name << " " << pass;
            EXPECT_EQ(v[pass * 4].B, want.B) << c.name << " " << pass;
            EXPECT_EQ(v[pass * 4].A, want.A) << c.name << " " << pass;
        }
        const TFont& font = c.bold ? Game->BoldFont : Game->Font;
        EXPECT_EQ(plain.X, p.X - font.Glyphs['A'].OffsetX * s.X) << c.name;
        // Only the chosen atlas or none may be bound, so a pass drawn in the other weight would be
        // caught.
        for (const auto& bind : fake::CallsNamed("glBindTexture")) {
            EXPECT_TRUE(bind.Ints[1] == 0 || bind.Ints[1] == font.Texture) << c.name;
        }
    }
}

// The score line's digits.
TEST(IntToStr, WritesDecimalDigits) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-17), "-17");
}

TEST(CheckGLError, WithNothingPendingLooksOnceAndWritesNothing) {
    fake::Reset();
    testing::internal::CaptureStdout();
    CheckGLError();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(fake::CountCalls("glGetError"), 1u);
    EXPECT_EQ(fake::CountCalls("MessageBoxA"), 0u);
}

// Inside a death test: how many fonts were made and what the message boxes said, on standard
// error as the process ends.
void PrintMessageBoxesAtExit() {
    // It runs as an exit handler because the checked code ends the process itself and never
    // returns to the test. Standard error is the stream that a death test matches.
    std::fprintf(stderr, "fonts created: %zu\n", fake::CountCalls("CreateFontA"));
    for (const auto& box : fake::CallsNamed("MessageBoxA")) {
        std::fprintf(stderr, "box: %s\n", box.Text.c_str());
    }
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the \r\n pairs as written. A file that can't be opened gives an empty
    // string, which then fails the comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CheckGLErrorDeathTest, ReportsEveryPendingErrorThenStopsWithCode103) {
    // In this style the child process starts the test program afresh instead of continuing a fork
    // of it, so threads in the parent do no harm.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::vector<GLenum> errors;
        const char* err;  // a regular expression: the summary line, then the box
        const char* out;
    };
    // The numbers are the GL codes in decimal: GL_INVALID_ENUM is 1280. The (.|\n)* skips the
    // lines between the summary and the box, and \\| stands for a plain bar, which would otherwise
    // separate alternatives.
    const Case cases[] = {
        {"one error",
         {GL_INVALID_ENUM},
         "Runtime error 103: OpenGL error 1280 after building a font atlas\n"
         "(.|\n)*box: Error\\|Runtime error 103: OpenGL error 1280 after building a font atlas",
         "GL Error: 1280\r\n"},
        {"two errors",
         {GL_INVALID_VALUE, GL_OUT_OF_MEMORY},
         "Runtime error 103: OpenGL errors 1281, 1285 after building a font atlas\n"
         "(.|\n)*box: Error\\|Runtime error 103: OpenGL errors 1281, 1285 after building a font "
         "atlas",
         "GL Error: 1281\r\nGL Error: 1285\r\n"},
    };
    // The death test looks at standard error only, so the child's standard output goes to a file
    // that the parent reads afterwards.
    const std::string outPath = testing::TempDir() + "plumvane_gl_error_stdout.txt";
    for (const Case& c : cases) {
        // The file of the case before is removed, so its text can't be taken for the output of a
        // child that wrote nothing.
        std::remove(outPath.c_str());
        // The block runs in the child. The errors are queued after the reset, and the exit handler
        // is registered before CheckGLError, which does not return.
        EXPECT_EXIT(
            {
                fake::Reset();
                for (GLenum e : c.errors) fake::PushGlError(e);
                if (std::freopen(outPath.c_str(), "w", stdout) == nullptr) std::abort();
                std::atexit(PrintMessageBoxesAtExit);
                CheckGLError();
            },
            testing::ExitedWithCode(103), c.err)
            << c.name;
        // By now the child has ended with exit, which flushes its standard output, so the file is
        // complete.
        EXPECT_EQ(ReadFile(outPath), c.out) << c.name;
    }
}

TEST(CheckGLErrorDeathTest, AnErrorAfterTheFirstAtlasStopsTheGameBeforeTheSecond) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The queued error is found by the check that ends the first atlas, so just one font has been
    // made. Were the game to be created after all, the child would exit with 0 and fail the match
    // on code 103.
    EXPECT_EXIT(
        {
            fake::Reset();
            fake::PushGlError(GL_INVALID_OPERATION);
            if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
            std::atexit(PrintMessageBoxesAtExit);
            CreateGame();
            std::fprintf(stderr, "the game was created\n");
            std::exit(0);
        },
        testing::ExitedWithCode(103),
        "fonts created: 1\nbox: Error\\|Runtime error 103: OpenGL error 1282 after");
}

}  // namespace
