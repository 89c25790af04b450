// gdi32 fonts for the tests: CreateFontA, and a rasteriser whose characters are boxes of a size
// the test sets (platform/fake/fake_font.h), for the DCs, DIB sections and text output of
// platform/common/gdi.cpp.
//
// Implemented: CreateFontA (height, weight and face are kept, every argument is logged); each
// character is as wide as its set width, and a font's cell is as high as its tallest character,
// which GetTextExtentPoint32A reports for every one as GDI does; a character is drawn as a box of
// its width and the cell's height, filled with a coverage that differs per character and per
// pixel. DIB sections of up to 2^26 pixels, none while FailDibSections holds.
// Not implemented: anything of the face but its name; italic, underline and the rest are logged
// only.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/common/gdi.h"
#include "platform/common/live_handles.h"
#include "platform/fake/fake_font.h"
#include "platform/fake/fake_platform.h"

struct HFONT__ {
    int height = 0;
    int weight = 0;
    std::string face;
};

namespace platform_fake {
namespace {

struct Fonts {
    std::vector<std::unique_ptr<HFONT__>> fonts;
    std::map<int, SIZE> glyphSizes;
    bool allSet = false;
    SIZE allSizes{0, 0};
    bool failDibSections = false;
    // Each bitmap's pixels as ExtTextOutA left them, whatever the program did to the bits since
    // (the game turns them into texels in place).
    std::map<const HBITMAP__*, std::vector<uint8_t>> drawn;
    fake::Bitmap lastDeleted;
};

Fonts& State() {
    static Fonts fonts;
    return fonts;
}

// The height the font was asked for: a character's unless a test sets another.
int AskedHeight(const HFONT__* font) {
    return font->height != 0 ? std::abs(font->height) : 32;
}

SIZE GlyphSize(const HFONT__* font, uint8_t code) {
    const Fonts& state = State();
    auto it = state.glyphSizes.find(code);
    if (it != state.glyphSizes.end()) return it->second;
    if (state.allSet) return state.allSizes;
    return {16, AskedHeight(font)};
}

// Coverage c (0-255) of one channel of the text colour over the pixel's, rounded.
uint8_t Blend(uint8_t under, int text, int c) {
    return static_cast<uint8_t>((under * (255 - c) + text * c + 127) / 255);
}

}  // namespace

void ResetFonts() {
    State() = Fonts{};
}

// The pixels as ExtTextOutA left them (a bitmap never drawn into is still all zero).
void BeforeDeletion(HGDIOBJ object) {
    const HBITMAP__* bitmap = platform_common::LiveBitmap(object);
    if (bitmap == nullptr) return;
    Fonts& state = State();
    auto drawn = state.drawn.find(bitmap);
    std::vector<uint8_t> pixels;
    if (drawn != state.drawn.end()) {
        pixels = std::move(drawn->second);
        state.drawn.erase(drawn);
    } else {
        pixels.assign(static_cast<size_t>(bitmap->width) * bitmap->height * 4, 0);
    }
    state.lastDeleted = {bitmap->width, bitmap->topDown ? -bitmap->height : bitmap->height,
                         std::move(pixels)};
}

}  // namespace platform_fake

namespace fake {

using platform_fake::State;

void SetGlyphSize(int code, int width, int height) {
    State().glyphSizes[code & 0xFF] = {width, height};
}

void FailDibSections(bool fail) {
    State().failDibSections = fail;
}

void SetAllGlyphSizes(int width, int height) {
    State().glyphSizes.clear();
    State().allSet = true;
    State().allSizes = {width, height};
}

uint8_t GlyphCoverage(int code, int x, int y) {
    return static_cast<uint8_t>(1 + (code * 7 + x * 13 + y * 29) % 255);
}

const Bitmap& LastDeletedBitmap() {
    return State().lastDeleted;
}

size_t LiveGdiObjects() {
    return State().fonts.size() + platform_common::LiveDcsAndBitmaps();
}

}  // namespace fake

// ---- What platform/common/gdi.cpp asks of the layer --------------------------------------------

namespace platform_common {

int64_t LargestDibPixels() {
    return platform_fake::State().failDibSections ? 0 : int64_t{1} << 26;
}

HFONT LiveFont(HGDIOBJ object) {
    return FindLive(platform_fake::State().fonts, object);
}

void DeleteFont(HFONT font) {
    EraseLive(platform_fake::State().fonts, font);
}

int CellHeight(HFONT font) {
    int tallest = 0;
    for (int code = 0; code < 256; ++code) {
        tallest = std::max<int>(tallest, platform_fake::GlyphSize(font, code).cy);
    }
    return tallest;
}

int Advance(HFONT font, uint8_t byte) {
    return platform_fake::GlyphSize(font, byte).cx;
}

// A rasteriser with colour fringes: red gets the full coverage, green half and blue a quarter,
// so a reader that takes the wrong byte of a pixel gets a different number. The box is the one
// ETO_OPAQUE fills for the character, so keeping it whole keeps all that ExtTextOutA drew.
void DrawCharacter(HBITMAP__& bitmap, HFONT font, uint8_t byte, int64_t x, int64_t y,
                   COLORREF text) {
    std::vector<uint8_t>& drawn = platform_fake::State().drawn[&bitmap];
    drawn.resize(static_cast<size_t>(bitmap.width) * bitmap.height * 4);
    const int64_t width = Advance(font, byte), height = CellHeight(font);
    for (int64_t row = std::max<int64_t>(0, -y); row < height && y + row < bitmap.height; ++row) {
        for (int64_t col = std::max<int64_t>(0, -x); col < width && x + col < bitmap.width; ++col) {
            uint8_t* p = Pixel(bitmap, x + col, y + row);
            const int c = fake::GlyphCoverage(byte, static_cast<int>(col), static_cast<int>(row));
            p[0] = platform_fake::Blend(p[0], Channel(text, 16), c / 4);
            p[1] = platform_fake::Blend(p[1], Channel(text, 8), c / 2);
            p[2] = platform_fake::Blend(p[2], Channel(text, 0), c);
            std::copy(p, p + 4, drawn.begin() + (p - bitmap.pixels.data()));
        }
    }
}

}  // namespace platform_common

using namespace platform_fake;

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName) {
    auto font = std::make_unique<HFONT__>();
    font->height = height;
    font->weight = weight;
    font->face = faceName != nullptr ? faceName : "";
    HFONT created = font.get();
    Observe([&] {
        return ObservedCall{
            "CreateFontA",
            {height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
             outPrecision, clipPrecision, quality, pitchAndFamily, Id(created)},
            font->face};
    });
    State().fonts.push_back(std::move(font));
    return created;
}
