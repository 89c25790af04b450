// gdi32 font calls for the tests: memory DCs, fonts, 32-bit DIB sections and a rasteriser whose
// characters are boxes of a size the test sets (platform/fake/fake_font.h). Every call is logged.
// Supported: CreateCompatibleDC(0), SetMapMode, CreateFontA (height, weight and face are kept;
// the rest is logged only), CreateDIBSection (32 bits, BI_RGB, either row order), SelectObject,
// DeleteObject, DeleteDC, SetTextColor, SetBkColor, SetTextAlign (logged; drawing is always
// top-left), GetTextExtentPoint32A, ExtTextOutA (ETO_OPAQUE; the clip rectangle and the spacing
// array are ignored).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "platform/common/live_handles.h"
#include "platform/fake/fake_font.h"
#include "platform/fake/fake_internal.h"

struct HFONT__ {
    int height = 0;
    int weight = 0;
    std::string face;
};

struct HBITMAP__ {
    int width = 0;
    int height = 0;  // negative: top-down rows
    std::vector<uint8_t> pixels;
    // Each pixel as ExtTextOutA last wrote it, whatever the caller did to the bits since.
    std::vector<uint8_t> drawn;
};

namespace fake {
namespace {

struct MemoryDc {
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF text = 0;
    COLORREF background = 0xFFFFFF;
};

struct Fonts {
    std::vector<std::unique_ptr<MemoryDc>> dcs;
    std::vector<std::unique_ptr<HFONT__>> fonts;
    std::vector<std::unique_ptr<HBITMAP__>> bitmaps;
    std::map<int, SIZE> glyphSizes;
    bool allSet = false;
    SIZE allSizes{0, 0};
    bool failDibSections = false;
    Bitmap lastDeleted;
};

Fonts& State() {
    static Fonts fonts;
    return fonts;
}

MemoryDc* LiveDc(HDC dc) {
    return FindLive(State().dcs, dc);
}

int CellHeight(const HFONT__* font) {
    return font != nullptr && font->height != 0 ? std::abs(font->height) : 32;
}

SIZE GlyphSize(const HFONT__* font, uint8_t code) {
    const auto& state = State();
    auto it = state.glyphSizes.find(code);
    if (it != state.glyphSizes.end()) return it->second;
    if (state.allSet) return state.allSizes;
    return {16, CellHeight(font)};
}

// Width: the sum of the characters' widths; height: the tallest (the cell for no characters).
SIZE Extent(const HFONT__* font, const std::string& chars) {
    SIZE total{0, chars.empty() ? CellHeight(font) : 0};
    for (char ch : chars) {
        const SIZE glyph = GlyphSize(font, static_cast<uint8_t>(ch));
        total.cx += glyph.cx;
        total.cy = std::max(total.cy, glyph.cy);
    }
    return total;
}

// Coverage c (0-255) of the text colour over the background, one channel.
uint8_t Blend(COLORREF background, COLORREF text, int shift, int c) {
    const int b = static_cast<int>((background >> shift) & 0xFF);
    const int t = static_cast<int>((text >> shift) & 0xFF);
    return static_cast<uint8_t>((b * (255 - c) + t * c + 127) / 255);
}

// The pixel at (x, y) counted from the top, or null outside the bitmap.
uint8_t* PixelAt(HBITMAP__& bitmap, int x, int y) {
    const int height = std::abs(bitmap.height);
    if (x < 0 || y < 0 || x >= bitmap.width || y >= height) return nullptr;
    const int row = bitmap.height < 0 ? y : height - 1 - y;
    return &bitmap.pixels[(static_cast<size_t>(row) * bitmap.width + x) * 4];
}

// Copies a pixel just written at p into the record of what was drawn.
void KeepDrawn(HBITMAP__& bitmap, const uint8_t* p) {
    std::copy(p, p + 4, bitmap.drawn.begin() + (p - bitmap.pixels.data()));
}

}  // namespace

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
    const auto& state = State();
    return state.dcs.size() + state.fonts.size() + state.bitmaps.size();
}

namespace detail {

void ResetFonts() {
    State() = Fonts{};
}

}  // namespace detail
}  // namespace fake

using fake::detail::Id;

HDC WINAPI CreateCompatibleDC(HDC dc) {
    auto& dcs = fake::State().dcs;
    dcs.push_back(std::make_unique<fake::MemoryDc>());
    HDC created = reinterpret_cast<HDC>(dcs.back().get());
    fake::Record({"CreateCompatibleDC", {Id(dc), Id(created)}, {}, {}});
    return created;
}

BOOL WINAPI DeleteDC(HDC dc) {
    fake::Record({"DeleteDC", {Id(dc)}, {}, {}});
    if (fake::LiveDc(dc) == nullptr) return FALSE;
    // What was selected into it can be deleted afterwards.
    EraseLive(fake::State().dcs, dc);
    return TRUE;
}

int WINAPI SetMapMode(HDC dc, int mode) {
    fake::Record({"SetMapMode", {Id(dc), mode}, {}, {}});
    return fake::LiveDc(dc) != nullptr ? MM_TEXT : 0;
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName) {
    auto font = std::make_unique<HFONT__>();
    font->height = height;
    font->weight = weight;
    font->face = faceName != nullptr ? faceName : "";
    HFONT created = font.get();
    fake::Record({"CreateFontA",
                  {height, width, escapement, orientation, weight, italic, underline, strikeOut,
                   charSet, outPrecision, clipPrecision, quality, pitchAndFamily, Id(created)},
                  {},
                  font->face});
    fake::State().fonts.push_back(std::move(font));
    return created;
}

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD offset) {
    const BITMAPINFOHEADER header = info != nullptr ? info->bmiHeader : BITMAPINFOHEADER{};
    fake::Call call{
        "CreateDIBSection",
        {Id(dc), header.biSize, header.biWidth, header.biHeight, header.biPlanes, header.biBitCount,
         header.biCompression, header.biSizeImage, header.biXPelsPerMeter, header.biYPelsPerMeter,
         header.biClrUsed, header.biClrImportant, usage, Id(section), offset},
        {},
        {}};
    if (bits != nullptr) *bits = nullptr;
    const int64_t pixels =
        static_cast<int64_t>(header.biWidth) * std::abs(int64_t{header.biHeight});
    const bool supported = !fake::State().failDibSections && info != nullptr &&
                           header.biSize == sizeof(BITMAPINFOHEADER) && header.biPlanes == 1 &&
                           header.biBitCount == 32 && header.biCompression == BI_RGB &&
                           header.biWidth > 0 && header.biHeight != 0 &&
                           pixels <= (int64_t{1} << 26);
    if (!supported) {
        fake::Record(call);
        return nullptr;
    }
    auto bitmap = std::make_unique<HBITMAP__>();
    bitmap->width = header.biWidth;
    bitmap->height = header.biHeight;
    bitmap->pixels.assign(static_cast<size_t>(pixels) * 4, 0);
    bitmap->drawn = bitmap->pixels;
    if (bits != nullptr) *bits = bitmap->pixels.data();
    HBITMAP created = bitmap.get();
    call.Ints.push_back(Id(created));
    fake::Record(call);
    fake::State().bitmaps.push_back(std::move(bitmap));
    return created;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    fake::Record({"SelectObject", {Id(dc), Id(object)}, {}, {}});
    auto& state = fake::State();
    fake::MemoryDc* live = fake::LiveDc(dc);
    if (live == nullptr) return nullptr;
    if (HFONT font = FindLive(state.fonts, object)) {
        return std::exchange(live->font, font);
    }
    if (HBITMAP bitmap = FindLive(state.bitmaps, object)) {
        return std::exchange(live->bitmap, bitmap);
    }
    return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    fake::Record({"DeleteObject", {Id(object)}, {}, {}});
    auto& state = fake::State();
    // As in GDI, an object selected into a live DC cannot be deleted.
    for (const auto& dc : state.dcs) {
        if (dc->font == object || dc->bitmap == object) return FALSE;
    }
    if (FindLive(state.fonts, object) != nullptr) {
        EraseLive(state.fonts, object);
        return TRUE;
    }
    if (HBITMAP bitmap = FindLive(state.bitmaps, object)) {
        state.lastDeleted = {bitmap->width, bitmap->height, std::move(bitmap->drawn)};
        EraseLive(state.bitmaps, object);
        return TRUE;
    }
    return FALSE;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    fake::Record({"SetTextColor", {Id(dc), color}, {}, {}});
    fake::MemoryDc* live = fake::LiveDc(dc);
    return live != nullptr ? std::exchange(live->text, color) : 0xFFFFFFFF;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    fake::Record({"SetBkColor", {Id(dc), color}, {}, {}});
    fake::MemoryDc* live = fake::LiveDc(dc);
    return live != nullptr ? std::exchange(live->background, color) : 0xFFFFFFFF;
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    fake::Record({"SetTextAlign", {Id(dc), align}, {}, {}});
    return fake::LiveDc(dc) != nullptr ? 0 : 0xFFFFFFFF;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    std::string chars = text != nullptr && length > 0 ? std::string(text, length) : "";
    fake::MemoryDc* live = fake::LiveDc(dc);
    if (live == nullptr || size == nullptr) {
        fake::Record({"GetTextExtentPoint32A", {Id(dc), length}, {}, chars});
        return FALSE;
    }
    const SIZE total = fake::Extent(live->font, chars);
    *size = total;
    fake::Record({"GetTextExtentPoint32A", {Id(dc), length, total.cx, total.cy}, {}, chars});
    return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT length, const int* dx) {
    std::string chars = text != nullptr ? std::string(text, length) : "";
    fake::Record({"ExtTextOutA", {Id(dc), x, y, options, Id(rect), length, Id(dx)}, {}, chars});
    fake::MemoryDc* live = fake::LiveDc(dc);
    if (live == nullptr || live->bitmap == nullptr) return FALSE;
    HBITMAP__& bitmap = *live->bitmap;
    if (options & ETO_OPAQUE) {
        const SIZE box = fake::Extent(live->font, chars);
        for (int row = 0; row < box.cy; ++row) {
            for (int col = 0; col < box.cx; ++col) {
                if (uint8_t* p = fake::PixelAt(bitmap, x + col, y + row)) {
                    p[0] = (live->background >> 16) & 0xFF;
                    p[1] = (live->background >> 8) & 0xFF;
                    p[2] = live->background & 0xFF;
                    p[3] = 0;
                    fake::KeepDrawn(bitmap, p);
                }
            }
        }
    }
    int pen = x;
    for (char ch : chars) {
        const auto code = static_cast<uint8_t>(ch);
        const SIZE glyph = fake::GlyphSize(live->font, code);
        for (int row = 0; row < glyph.cy; ++row) {
            for (int col = 0; col < glyph.cx; ++col) {
                uint8_t* p = fake::PixelAt(bitmap, pen + col, y + row);
                if (p == nullptr) continue;
                const int c = fake::GlyphCoverage(code, col, row);
                p[0] = fake::Blend(live->background, live->text, 16, c / 4);
                p[1] = fake::Blend(live->background, live->text, 8, c / 2);
                p[2] = fake::Blend(live->background, live->text, 0, c);
                p[3] = 0;
                fake::KeepDrawn(bitmap, p);
            }
        }
        pen += glyph.cx;
    }
    return TRUE;
}
