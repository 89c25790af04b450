// gdi32 font rasterising with the browser's 2D canvas text: CreateCompatibleDC, DeleteDC,
// SetMapMode, CreateFontA, CreateDIBSection, SelectObject, DeleteObject, SetTextColor,
// SetBkColor, SetTextAlign, GetTextExtentPoint32A, ExtTextOutA.
//
// Implemented: memory DCs for the screen in MM_TEXT; fonts by family, weight and slant as the
// browser resolves them ("Arial", else its own fallback), with GDI's height rule (positive: cell
// height = ascent + descent of the face's metrics; negative: em height), advances in whole
// pixels, greyscale coverage, Windows-1252 bytes; 32-bit BI_RGB DIB sections in either row
// order; ExtTextOutA blending the text colour over the destination by coverage, ETO_OPAQUE
// filling the text's box (or the given rectangle) with the background first, the spacing array
// as advances. Every write is clipped to the bitmap.
// Not implemented: width, escapement, orientation, underline, strike-out, charset, precision and
// quality are ignored; alignment other than top-left is kept but not applied; no kerning.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/common/cp1252.h"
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

struct HBITMAP__ {
    int width = 0;
    int height = 0;  // rows
    bool topDown = false;
    std::vector<uint8_t> pixels;  // blue, green, red, 0 per pixel
};

namespace {

struct MemoryDc {
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF text = 0;
    COLORREF background = 0xFFFFFF;
    UINT align = TA_LEFT | TA_TOP;
};

struct Gdi {
    std::vector<std::unique_ptr<MemoryDc>> dcs;
    std::vector<std::unique_ptr<HFONT__>> fonts;
    std::vector<std::unique_ptr<HBITMAP__>> bitmaps;
};

Gdi& State() {
    static Gdi gdi;
    return gdi;
}

MemoryDc* LiveDc(HDC dc) {
    return FindLive(State().dcs, dc);
}

int Advance(HFONT__& font, uint8_t byte) {
    if (!font.measured[byte]) {
        font.measured[byte] = true;
        font.advance[byte] = static_cast<int>(
            std::nearbyint(plumvane_font_advance(font.page, Cp1252ToCodePoint(byte))));
    }
    return font.advance[byte];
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

uint8_t Channel(COLORREF color, int shift) {
    return static_cast<uint8_t>((color >> shift) & 0xFF);
}

uint8_t* Pixel(HBITMAP__& bitmap, int64_t x, int64_t y) {
    const int64_t row = bitmap.topDown ? y : bitmap.height - 1 - y;
    return &bitmap.pixels[static_cast<size_t>((row * bitmap.width + x) * 4)];
}

// Fills the part of [x0, x1) x [y0, y1) that lies inside the bitmap (rows counted from the top).
void Fill(HBITMAP__& bitmap, int64_t x0, int64_t y0, int64_t x1, int64_t y1, COLORREF color) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, bitmap.width);
    y1 = std::min<int64_t>(y1, bitmap.height);
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            uint8_t* p = Pixel(bitmap, x, y);
            p[0] = Channel(color, 16);
            p[1] = Channel(color, 8);
            p[2] = Channel(color, 0);
            p[3] = 0;
        }
    }
}

// Draws one character with its pen position at x and the cell's top at y. The page renders it
// into a box one cell high plus a margin on every side (glyphs may reach past their advance and
// past the cell), which is then blended over the bitmap.
void DrawCharacter(HBITMAP__& bitmap, HFONT__& font, uint8_t byte, int64_t x, int64_t y,
                   COLORREF text) {
    const int margin = font.cellHeight / 2 + 2;
    const int width = Advance(font, byte) + 2 * margin;
    const int height = font.cellHeight + 2 * margin;
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * static_cast<size_t>(height));
    plumvane_font_coverage(font.page, Cp1252ToCodePoint(byte), coverage.data(), width, height,
                           margin, margin + font.ascent);
    const int64_t left = x - margin, top = y - margin;
    const int textChannel[3] = {Channel(text, 16), Channel(text, 8), Channel(text, 0)};
    for (int gy = 0; gy < height; ++gy) {
        const int64_t by = top + gy;
        if (by < 0 || by >= bitmap.height) continue;
        for (int gx = 0; gx < width; ++gx) {
            const int64_t bx = left + gx;
            const int c = coverage[static_cast<size_t>(gy) * width + gx];
            if (c == 0 || bx < 0 || bx >= bitmap.width) continue;
            uint8_t* p = Pixel(bitmap, bx, by);
            for (int k = 0; k < 3; ++k) {
                p[k] = static_cast<uint8_t>((p[k] * (255 - c) + textChannel[k] * c + 127) / 255);
            }
        }
    }
}

}  // namespace

HDC WINAPI CreateCompatibleDC(HDC dc) {
    // Only screen-compatible DCs: a memory DC needs no window.
    if (dc != nullptr) return nullptr;
    auto& dcs = State().dcs;
    dcs.push_back(std::make_unique<MemoryDc>());
    return reinterpret_cast<HDC>(dcs.back().get());
}

BOOL WINAPI DeleteDC(HDC dc) {
    if (LiveDc(dc) == nullptr) return FALSE;
    // The objects selected into it stay alive and become deletable.
    EraseLive(State().dcs, dc);
    return TRUE;
}

int WINAPI SetMapMode(HDC dc, int mode) {
    if (LiveDc(dc) == nullptr || mode != MM_TEXT) return 0;
    return MM_TEXT;
}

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
    State().fonts.push_back(std::move(font));
    return created;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE section,
                                DWORD) {
    if (bits != nullptr) *bits = nullptr;
    if (info == nullptr || section != nullptr) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int64_t width = header.biWidth, height = std::abs(int64_t{header.biHeight});
    // 64 MB at most: far beyond any atlas, and no overflow in the size.
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biPlanes != 1 ||
        width <= 0 || height <= 0 || width * height > (int64_t{1} << 24)) {
        return nullptr;
    }
    auto bitmap = std::make_unique<HBITMAP__>();
    bitmap->width = static_cast<int>(width);
    bitmap->height = static_cast<int>(height);
    bitmap->topDown = header.biHeight < 0;
    bitmap->pixels.assign(static_cast<size_t>(width * height * 4), 0);
    if (bits != nullptr) *bits = bitmap->pixels.data();
    HBITMAP created = bitmap.get();
    State().bitmaps.push_back(std::move(bitmap));
    return created;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    MemoryDc* live = LiveDc(dc);
    if (live == nullptr) return nullptr;
    if (HFONT font = FindLive(State().fonts, object)) return std::exchange(live->font, font);
    if (HBITMAP bitmap = FindLive(State().bitmaps, object)) {
        return std::exchange(live->bitmap, bitmap);
    }
    return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    Gdi& gdi = State();
    // As in GDI, an object still selected into a DC cannot go.
    for (const auto& dc : gdi.dcs) {
        if (dc->font == object || dc->bitmap == object) return FALSE;
    }
    if (FindLive(gdi.fonts, object) != nullptr) {
        EraseLive(gdi.fonts, object);
        return TRUE;
    }
    if (FindLive(gdi.bitmaps, object) != nullptr) {
        EraseLive(gdi.bitmaps, object);
        return TRUE;
    }
    return FALSE;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    MemoryDc* live = LiveDc(dc);
    return live != nullptr ? std::exchange(live->text, color & 0xFFFFFF) : 0xFFFFFFFF;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    MemoryDc* live = LiveDc(dc);
    return live != nullptr ? std::exchange(live->background, color & 0xFFFFFF) : 0xFFFFFFFF;
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    MemoryDc* live = LiveDc(dc);
    return live != nullptr ? std::exchange(live->align, align) : 0xFFFFFFFF;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    MemoryDc* live = LiveDc(dc);
    if (live == nullptr || live->font == nullptr || size == nullptr || length < 0 ||
        (text == nullptr && length > 0)) {
        return FALSE;
    }
    int64_t width = 0;
    for (int i = 0; i < length; ++i) width += Advance(*live->font, static_cast<uint8_t>(text[i]));
    size->cx = static_cast<LONG>(std::min<int64_t>(width, INT32_MAX));
    size->cy = live->font->cellHeight;
    return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT length, const int* dx) {
    MemoryDc* live = LiveDc(dc);
    if (live == nullptr || live->font == nullptr || (text == nullptr && length > 0)) return FALSE;
    HFONT__& font = *live->font;
    // Nothing to draw into (no bitmap selected): nothing is drawn, as on a 1 x 1 stock bitmap.
    if (live->bitmap == nullptr) return TRUE;
    HBITMAP__& bitmap = *live->bitmap;

    std::vector<int64_t> advances(length);
    int64_t total = 0;
    for (UINT i = 0; i < length; ++i) {
        advances[i] = dx != nullptr ? dx[i] : Advance(font, static_cast<uint8_t>(text[i]));
        total += advances[i];
    }
    if (options & ETO_OPAQUE) {
        if (rect != nullptr) {
            Fill(bitmap, rect->left, rect->top, rect->right, rect->bottom, live->background);
        } else {
            Fill(bitmap, x, y, int64_t{x} + total, int64_t{y} + font.cellHeight, live->background);
        }
    }
    int64_t pen = x;
    for (UINT i = 0; i < length; ++i) {
        DrawCharacter(bitmap, font, static_cast<uint8_t>(text[i]), pen, y, live->text);
        pen += advances[i];
    }
    return TRUE;
}
