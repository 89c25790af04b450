// gdi32 fonts with the browser's 2D canvas text: CreateFontA, and the characters' advances and
// coverage for the DCs and text output of platform/common/gdi.cpp.
//
// Implemented: fonts by family, weight and slant as the browser resolves them ("Arial", else its
// own fallback), with GDI's height rule (positive: cell height = ascent + descent of the face's
// metrics; negative: em height), advances in whole pixels, greyscale coverage blended over the
// bitmap, Windows-1252 bytes; DIB sections of up to 2^24 pixels.
// Not implemented: width, escapement, orientation, underline, strike-out, charset, precision and
// quality are ignored; no kerning.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/common/cp1252.h"
#include "platform/common/gdi.h"
#include "platform/common/live_handles.h"
#include "platform/web/web_platform.h"

struct HFONT__ {
    int page = 0;  // the page's font
    int cellHeight = 0;
    int ascent = 0;
    std::array<int, 256> advance{};
    std::array<bool, 256> measured{};

    ~HFONT__() {
        plumvane_font_close(page);
    }
};

namespace {

std::vector<std::unique_ptr<HFONT__>>& Fonts() {
    static std::vector<std::unique_ptr<HFONT__>> fonts;
    return fonts;
}

// GDI's height rule on the face's ascent and descent (per pixel of em size).
void SizeFont(HFONT__& font, int height, double ascentPerEm, double descentPerEm) {
    if (height == 0) height = 16;  // GDI's "default size"; the game always asks for one
    if (ascentPerEm + descentPerEm <= 0) {
        ascentPerEm = 0.8;
        descentPerEm = 0.2;
    }
    const double cellPerEm = ascentPerEm + descentPerEm;
    double pixelsPerEm;
    if (height > 0) {
        // The cell is exactly the height asked for: ascent + descent scaled to fit it.
        font.cellHeight = height;
        font.ascent = static_cast<int>(std::nearbyint(ascentPerEm * height / cellPerEm));
        pixelsPerEm = height / cellPerEm;
    } else {
        pixelsPerEm = -static_cast<double>(height);
        font.ascent = static_cast<int>(std::nearbyint(ascentPerEm * pixelsPerEm));
        font.cellHeight =
            font.ascent + static_cast<int>(std::nearbyint(descentPerEm * pixelsPerEm));
    }
    plumvane_font_size(font.page, pixelsPerEm);
}

}  // namespace

HFONT WINAPI CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD,
                         DWORD, DWORD, DWORD, DWORD, LPCSTR faceName) {
    const std::string family =
        Cp1252ToUtf8(faceName != nullptr && *faceName != 0 ? faceName : "sans-serif");
    auto font = std::make_unique<HFONT__>();
    double ascent = 0, descent = 0;
    font->page =
        plumvane_font_open(family.c_str(), std::clamp(weight > 0 ? weight : FW_NORMAL, 1, 1000),
                           italic != 0, &ascent, &descent);
    SizeFont(*font, height, ascent, descent);
    HFONT created = font.get();
    Fonts().push_back(std::move(font));
    return created;
}

// ---- What platform/common/gdi.cpp asks of the layer --------------------------------------------

namespace platform_common {

// 64 MB: the program's memory is the page's.
int64_t LargestDibPixels() {
    return int64_t{1} << 24;
}

HFONT LiveFont(HGDIOBJ object) {
    return FindLive(Fonts(), object);
}

void DeleteFont(HFONT font) {
    EraseLive(Fonts(), font);
}

int CellHeight(HFONT font) {
    return font->cellHeight;
}

int Advance(HFONT font, uint8_t byte) {
    if (!font->measured[byte]) {
        font->measured[byte] = true;
        font->advance[byte] = static_cast<int>(
            std::nearbyint(plumvane_font_advance(font->page, Cp1252ToCodePoint(byte))));
    }
    return font->advance[byte];
}

// The page renders the character into a box one cell high plus a margin on every side (glyphs
// may reach past their advance and past the cell), which is then blended over the bitmap.
void DrawCharacter(HBITMAP__& bitmap, HFONT font, uint8_t byte, int64_t x, int64_t y,
                   COLORREF text) {
    const int margin = font->cellHeight / 2 + 2;
    const int width = Advance(font, byte) + 2 * margin;
    const int height = font->cellHeight + 2 * margin;
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * static_cast<size_t>(height));
    plumvane_font_coverage(font->page, Cp1252ToCodePoint(byte), coverage.data(), width, height,
                           margin, margin + font->ascent);
    const int64_t left = x - margin, top = y - margin;
    const int textChannel[3] = {Channel(text, 16), Channel(text, 8), Channel(text, 0)};
    for (int gy = 0; gy < height; ++gy) {
        const int64_t by = top + gy;
        if (by < 0 || by >= bitmap.height) continue;
        for (int gx = 0; gx < width; ++gx) {
            const int64_t bx = left + gx;
            const int c = coverage[static_cast<size_t>(gy) * width + gx];
            if (c == 0 || bx < 0 || bx >= bitmap.width) continue;
            Blend(Pixel(bitmap, bx, by), textChannel, c);
        }
    }
}

}  // namespace platform_common
