// The gdi32 font calls of the Linux layer on the real FreeType and fontconfig: how "Arial"
// resolves and measures, what lands in the bitmap, and that nothing is written outside it.
#include "platform/linux/font.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"

// fontconfig 2.14 loses a few bytes while parsing its configuration; that is not ours to find.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

HFONT Arial(int weight, int height = 32) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                       "Arial");
}

// A memory DC with a font and a zeroed 32-bit DIB section of the given size selected.
class Canvas {
public:
    Canvas(HFONT font, int width, int height, bool topDown = true)
        : width_(width), height_(height), topDown_(topDown), font_(font) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = topDown ? -height : height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        SelectObject(dc_, font_);
        SelectObject(dc_, bitmap_);
        SetTextColor(dc_, 0xFFFFFF);
        SetBkColor(dc_, 0);
        SetTextAlign(dc_, 0);
    }
    ~Canvas() {
        DeleteDC(dc_);
        DeleteObject(bitmap_);
        DeleteObject(font_);
    }
    HDC Dc() const {
        return dc_;
    }
    SIZE Extent(const std::string& text) const {
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size));
        return size;
    }
    void Draw(int x, int y, const std::string& text) {
        EXPECT_TRUE(ExtTextOutA(dc_, x, y, ETO_OPAQUE, nullptr, text.data(),
                                static_cast<UINT>(text.size()), nullptr));
    }
    // Byte b (0 blue, 1 green, 2 red) of the pixel at (x, y), rows counted from the top.
    int At(int x, int y, int b = 2) const {
        const int row = topDown_ ? y : height_ - 1 - y;
        return static_cast<const uint8_t*>(bits_)[(row * width_ + x) * 4 + b];
    }
    // The largest red in [x0, x1) x [y0, y1).
    int MaxIn(int x0, int y0, int x1, int y1) const {
        int most = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) most = std::max(most, At(x, y));
        }
        return most;
    }
    int Ink() const {
        return MaxIn(0, 0, width_, height_);
    }

private:
    int width_, height_;
    bool topDown_;
    HFONT font_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
};

TEST(FontRasteriser, ArialResolvesWithTheCellHeightAskedForAndWholePixelAdvances) {
    struct Case {
        int weight, height;
    };
    for (Case c : {Case{FW_NORMAL, 32}, Case{FW_BOLD, 32}, Case{FW_NORMAL, 17}}) {
        Canvas canvas(Arial(c.weight, c.height), 4, 4);
        int widest = 0;
        for (int code = 0; code < 256; ++code) {
            const SIZE size = canvas.Extent(std::string(1, static_cast<char>(code)));
            EXPECT_EQ(size.cy, c.height) << code;
            widest = std::max<int>(widest, size.cx);
        }
        // The widest character of a 32-pixel cell fits a 32-pixel atlas cell.
        EXPECT_GT(widest, c.height / 2) << c.weight;
        EXPECT_LE(widest, c.height) << c.weight;
        // Whole-pixel advances add up: a text is as wide as its characters together.
        const SIZE text = canvas.Extent("SCORE: 0");
        int sum = 0;
        for (char ch : std::string("SCORE: 0")) sum += canvas.Extent(std::string(1, ch)).cx;
        EXPECT_EQ(text.cx, sum) << c.weight;
        EXPECT_EQ(canvas.Extent("").cx, 0);
    }
}

TEST(FontRasteriser, FontsMadeAfterFontconfigStartedEarlyAreTheSame) {
    // Started as the window opens, and again (a second window): the first font waits for it.
    platform_linux::StartFontconfig();
    platform_linux::StartFontconfig();
    Canvas canvas(Arial(FW_NORMAL), 4, 4);
    EXPECT_EQ(canvas.Extent("A").cy, 32);
    EXPECT_GT(canvas.Extent("A").cx, 16);
}

// Whether a file whose name holds `name` is mapped into this process.
bool Mapped(const char* name) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps) != nullptr)
        found = std::strstr(line, name) != nullptr;
    std::fclose(maps);
    return found;
}

// Each character drawn twice and more (kept from its measuring, then as rendered) comes out as
// the first time, and so do fonts made again after the libraries were let go.
TEST(FontRasteriser, TextDrawnAgainAndFontsMadeAfterTheLibrariesWentAreTheSame) {
    auto draw = [](HFONT font) {
        Canvas canvas(font, 200, 40);
        canvas.Draw(0, 0, "Ag\xE9");
        canvas.Draw(100, 0, "Ag\xE9");
        std::vector<int> pixels;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 100; ++x) {
                pixels.push_back(canvas.At(x, y));
                EXPECT_EQ(canvas.At(x, y), canvas.At(x + 100, y)) << x << ", " << y;
            }
        }
        return pixels;
    };
    HFONT live = Arial(FW_NORMAL);
    const std::vector<int> first = draw(Arial(FW_BOLD));
    platform_linux::ReleaseFontsIfUnused();  // a font is live: nothing is let go
    EXPECT_EQ(draw(Arial(FW_BOLD)), first);
    EXPECT_TRUE(DeleteObject(live));
    platform_linux::ReleaseFontsIfUnused();
    for (const char* library : {"libfreetype", "libfontconfig"})
        EXPECT_FALSE(Mapped(library)) << library << " is still in memory once no font is live";
    EXPECT_EQ(draw(Arial(FW_BOLD)), first) << "made again after the libraries were let go";
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 200);
}

TEST(FontRasteriser, MetricsMatchArialWhereverTheFaceComesFrom) {
    // Arial's advances at a 32-pixel cell (28.64 pixels to the em): digits and the euro sign
    // share one width, "i" and "l" another, and "W" is widest of the capitals.
    Canvas canvas(Arial(FW_NORMAL), 4, 4);
    const int digit = canvas.Extent("0").cx;
    EXPECT_GE(digit, 15);
    EXPECT_LE(digit, 17);
    for (const char* same : {"1", "5", "9", "\x80"})
        EXPECT_EQ(canvas.Extent(same).cx, digit) << same;
    EXPECT_EQ(canvas.Extent("i").cx, canvas.Extent("l").cx);
    EXPECT_GT(canvas.Extent("W").cx, canvas.Extent("M").cx);

    Canvas bold(Arial(FW_BOLD), 4, 4);
    EXPECT_GT(bold.Extent("SCORE: 0").cx, canvas.Extent("SCORE: 0").cx);
}

TEST(FontRasteriser, CapitalAHasInkAtItsApexLegsAndBarAndNoneBetweenItsLegs) {
    Canvas canvas(Arial(FW_BOLD), 64, 48);
    const SIZE size = canvas.Extent("A");
    const int x = 10, y = 6, w = size.cx;
    const int baseline = y + 26;  // the ascent of a 32-pixel cell: 1854 / 2288 of it
    canvas.Draw(x, y, "A");
    const int mid = x + w / 2;
    EXPECT_GT(canvas.MaxIn(mid - 2, baseline - 21, mid + 3, baseline - 17), 200) << "apex";
    EXPECT_GT(canvas.MaxIn(x, baseline - 2, x + w / 3, baseline), 200) << "left leg";
    EXPECT_GT(canvas.MaxIn(x + 2 * w / 3, baseline - 2, x + w, baseline), 200) << "right leg";
    EXPECT_GT(canvas.MaxIn(mid, baseline - 9, mid + 1, baseline - 4), 200) << "cross bar";
    EXPECT_EQ(canvas.MaxIn(mid - 1, baseline - 3, mid + 2, baseline), 0) << "between the legs";
    EXPECT_EQ(canvas.MaxIn(0, 0, 64, baseline - 22), 0) << "above the capital";
    EXPECT_EQ(canvas.MaxIn(0, baseline, 64, 48), 0) << "below the baseline";
    EXPECT_EQ(canvas.MaxIn(0, 0, x - 1, 48), 0) << "left of the box";
    // Greyscale: the edges are anti-aliased, not black and white.
    int grey = 0;
    for (int py = 0; py < 48; ++py) {
        for (int px = 0; px < 64; ++px) grey += canvas.At(px, py) > 0 && canvas.At(px, py) < 255;
    }
    EXPECT_GT(grey, 10);
    // White on black: blue, green and red alike.
    EXPECT_EQ(canvas.At(mid, baseline - 6, 0), canvas.At(mid, baseline - 6, 2));
}

TEST(FontRasteriser, OpaqueTextFillsItsBoxWithTheBackgroundAndBlendsTheTextColour) {
    Canvas canvas(Arial(FW_NORMAL), 80, 40);
    SetBkColor(canvas.Dc(), 0x00332211);    // red 0x11, green 0x22, blue 0x33
    SetTextColor(canvas.Dc(), 0x000000FF);  // pure red
    const SIZE size = canvas.Extent(" I");
    canvas.Draw(5, 4, " I");
    // The box: advance width by cell height, from (5, 4).
    for (int y : {4, 4 + size.cy - 1}) {
        for (int x : {5, 5 + size.cx - 1}) {
            EXPECT_EQ(canvas.At(x, y, 0), 0x33) << x << "," << y;
            EXPECT_EQ(canvas.At(x, y, 1), 0x22) << x << "," << y;
            EXPECT_EQ(canvas.At(x, y, 2), 0x11) << x << "," << y;
        }
    }
    for (auto [x, y] : {std::pair{4, 4}, {5, 3}, {5 + size.cx, 4}, {5, 4 + size.cy}}) {
        EXPECT_EQ(canvas.At(x, y, 0), 0) << "outside the box " << x << "," << y;
    }
    // Full coverage in the stem of the I is the text colour itself.
    bool solid = false;
    for (int x = 5; x < 5 + size.cx; ++x) {
        solid |= canvas.At(x, 4 + 20, 2) == 0xFF && canvas.At(x, 4 + 20, 1) == 0 &&
                 canvas.At(x, 4 + 20, 0) == 0;
    }
    EXPECT_TRUE(solid);
}

TEST(FontRasteriser, ReadsBytesAsWindows1252) {
    struct Case {
        const char* text;
        int inkFrom, inkTo;    // rows of the 32-pixel cell the ink must stay within
        int mustFrom, mustTo;  // and rows where there must be some
    };
    // Where the code page were read as Latin-1 or not at all, these would be missing-glyph
    // boxes from the baseline up to the capital height.
    const Case cases[] = {
        {"\x93", 4, 16, 6, 12},    // left double quotation mark: high
        {"\x82", 20, 32, 24, 30},  // single low quotation mark: on and below the baseline
        {"\x9F", 0, 28, 0, 5},     // Y with diaeresis: dots above the capital height
    };
    for (const Case& c : cases) {
        Canvas canvas(Arial(FW_NORMAL), 40, 40);
        canvas.Draw(4, 4, c.text);
        const int code = static_cast<uint8_t>(c.text[0]);
        EXPECT_GT(canvas.MaxIn(0, 4 + c.mustFrom, 40, 4 + c.mustTo), 128) << code;
        EXPECT_EQ(canvas.MaxIn(0, 0, 40, 4 + c.inkFrom), 0) << code;
        EXPECT_EQ(canvas.MaxIn(0, 4 + c.inkTo, 40, 40), 0) << code;
    }
}

TEST(FontRasteriser, WritesOnlyInsideTheBitmapWhereverTheTextIs) {
    // Run under AddressSanitizer: a write outside the pixels stops the test.
    struct Case {
        int x, y;
        bool topDown;
    };
    for (Case c : {Case{-15, -10, true}, Case{20, 8, true}, Case{-15, 8, false},
                   Case{20, -10, false}, Case{INT_MIN, INT_MIN, true}, Case{INT_MAX, INT_MAX, true},
                   Case{INT_MAX - 3, 2, false}, Case{2, INT_MIN + 5, true}}) {
        Canvas canvas(Arial(FW_BOLD), 32, 24, c.topDown);
        canvas.Draw(c.x, c.y, "W@M");
        if (c.x == -15 || c.x == 20) {
            EXPECT_GT(canvas.Ink(), 0) << "partly inside: " << c.x << "," << c.y;
        }
    }
}

TEST(FontRasteriser, RowOrderFollowsTheSignOfTheHeight) {
    Canvas down(Arial(FW_NORMAL), 30, 40, true), up(Arial(FW_NORMAL), 30, 40, false);
    down.Draw(2, 2, "T");
    up.Draw(2, 2, "T");
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 30; ++x) ASSERT_EQ(down.At(x, y), up.At(x, y)) << x << "," << y;
    }
    EXPECT_GT(down.MaxIn(0, 0, 30, 12), 200) << "the bar of the T is near the top";
}

TEST(FontRasteriser, ObjectsSelectedIntoADcAreDeletableOnlyOnceTheDcIsGone) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = Arial(FW_NORMAL);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SelectObject(dc, font), nullptr);
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc)) << "a deleted DC is not deleted twice";
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "A", 1, &size)) << "a dead DC is refused";
    EXPECT_FALSE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, "A", 1, nullptr));

    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
        << "only 32 bits per pixel";
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biWidth = 1 << 20;
    info.bmiHeader.biHeight = -(1 << 20);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
        << "refuses what cannot be sized";
}

// The atlases' bitmaps are made and deleted one after another at start-up; from the heap, the
// second would stay with the process for good.
TEST(FontRasteriser, ADeletedBitmapsPixelsGoBackToTheSystemAtOnce) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 512, -512, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const size_t bytes = 512 * 512 * 4;
    for (int atlas = 0; atlas < 2; ++atlas) {
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        std::memset(bits, 0xFF, bytes);
        EXPECT_EQ(msync(bits, bytes, MS_ASYNC), 0);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_EQ(msync(bits, bytes, MS_ASYNC), -1) << "bitmap " << atlas << " still mapped";
        EXPECT_EQ(errno, ENOMEM);
    }
}

// In a child process with a fontconfig that knows no fonts at all.
TEST(FontRasteriserDeathTest, WithoutAnyFontTheGlyphsAreEmptyAndTheReasonIsSaidOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string config = testing::TempDir() + "plumvane_no_fonts.conf";
    std::FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
    std::fclose(file);
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            setenv("FONTCONFIG_PATH", testing::TempDir().c_str(), 1);
            Canvas canvas(Arial(FW_NORMAL), 16, 40);
            Canvas bold(Arial(FW_BOLD), 16, 40);
            canvas.Draw(0, 0, "A");
            const SIZE size = canvas.Extent("A");
            std::fprintf(stderr, "extent %d x %d, ink %d\n", int(size.cx), int(size.cy),
                         canvas.Ink());
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^plumvane: no usable font found for \"Arial\"[^\n]*\nextent 0 x 32, ink 0\n$");
}

}  // namespace
