// gdi32 font rasterising on FreeType + fontconfig: CreateCompatibleDC, DeleteDC, SetMapMode,
// CreateFontA, CreateDIBSection, SelectObject, DeleteObject, SetTextColor, SetBkColor,
// SetTextAlign, GetTextExtentPoint32A, ExtTextOutA.
//
// Implemented: memory DCs for the screen (CreateCompatibleDC(0)) in MM_TEXT; fonts found through
// fontconfig by family, weight and slant ("Arial" resolves to a metric-compatible face where it
// is not installed), with GDI's height rule (positive: cell height = ascent + descent from the
// face's Windows metrics; negative: em height), advances in whole pixels, greyscale coverage,
// Windows-1252 bytes; 32-bit BI_RGB DIB sections in either row order; ExtTextOutA blending the
// text colour over the destination by coverage, ETO_OPAQUE filling the text's box (or the given
// rectangle) with the background first, the spacing array as advances. Every write is clipped
// to the bitmap.
// Not implemented: width, escapement, orientation, underline, strike-out, charset, precision and
// quality are ignored (always greyscale); alignment other than top-left is kept but not applied;
// no kerning; SelectObject returns 0 where nothing was selected before (no stock objects).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/cp1252.h"
#include "platform/common/live_handles.h"
#include "platform/linux/font.h"
#include "platform/win32.h"

struct HFONT__ {
    FT_Face face = nullptr;  // null: nothing could be found, and every character is empty
    bool embolden = false;   // bold asked for, but only a regular face found
    int cellHeight = 0;
    int ascent = 0;
    std::array<int, 256> advance{};
    std::array<bool, 256> measured{};

    ~HFONT__() {
        if (face != nullptr) FT_Done_Face(face);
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

// The layer's GDI state: the live objects and the one FreeType library.
struct Gdi {
    std::vector<std::unique_ptr<MemoryDc>> dcs;
    std::vector<std::unique_ptr<HFONT__>> fonts;
    std::vector<std::unique_ptr<HBITMAP__>> bitmaps;
    FT_Library library = nullptr;
    bool libraryTried = false;
    bool missingReported = false;
    // fontconfig reads its configuration and font cache here while the window opens.
    std::thread fontconfigInit;

    ~Gdi() {
        if (fontconfigInit.joinable()) fontconfigInit.join();
        fonts.clear();  // their faces belong to the library
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

Gdi& State() {
    static Gdi gdi;
    return gdi;
}

FT_Library Library() {
    Gdi& gdi = State();
    if (!gdi.libraryTried) {
        gdi.libraryTried = true;
        if (FT_Init_FreeType(&gdi.library) != 0) gdi.library = nullptr;
    }
    return gdi.library;
}

// fontconfig's own init, done at most once, after the early start if there was one.
bool FontconfigReady() {
    Gdi& gdi = State();
    if (gdi.fontconfigInit.joinable()) gdi.fontconfigInit.join();
    return FcInit() == FcTrue;
}

// Handles of deleted or foreign DCs (a window's DC, say) are never dereferenced.
MemoryDc* LiveDc(HDC dc) {
    return FindLive(State().dcs, dc);
}

// Light hinting: crisp horizontal stems and baseline at this size, widths kept close to the
// design, advances in whole pixels.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// Loads (and emboldens where needed) one character into the face's slot; false if none.
bool LoadGlyph(HFONT__& font, uint8_t byte) {
    if (font.face == nullptr) return false;
    const FT_UInt index = FT_Get_Char_Index(font.face, Cp1252ToCodePoint(byte));
    if (FT_Load_Glyph(font.face, index, kLoadFlags) != 0) return false;
    if (font.embolden) FT_GlyphSlot_Embolden(font.face->glyph);
    return true;
}

int Advance(HFONT__& font, uint8_t byte) {
    if (!font.measured[byte]) {
        font.measured[byte] = true;
        font.advance[byte] =
            LoadGlyph(font, byte)
                ? static_cast<int>(std::nearbyint(font.face->glyph->advance.x / 64.0))
                : 0;
    }
    return font.advance[byte];
}

// The face for a family and weight, as fontconfig picks it; null where nothing usable exists.
FT_Face OpenFace(const char* family, int weight, bool italic, bool& embolden) {
    FT_Library library = Library();
    if (library == nullptr || !FontconfigReady()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;

    FT_Face face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcBool synthetic = FcFalse;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0) {
            face = nullptr;
        }
    }
    // fontconfig asks for synthetic bold when the family has no bold face of its own.
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &synthetic);
    embolden = synthetic == FcTrue;
    FcPatternDestroy(match);
    if (face != nullptr && !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    return face;
}

// Sizes the face by GDI's rule and fills in the font's cell height and ascent.
void SizeFont(HFONT__& font, int height) {
    if (height == 0) height = 16;  // GDI's "default size"; the game always asks for one
    double ascentUnits = 0.8, descentUnits = 0.2, unitsPerEm = 1.0;
    if (font.face != nullptr) {
        unitsPerEm = font.face->units_per_EM > 0 ? font.face->units_per_EM : 2048;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font.face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        } else if (font.face->ascender - font.face->descender > 0) {
            ascentUnits = font.face->ascender;
            descentUnits = -font.face->descender;
        } else {
            ascentUnits = 0.8 * unitsPerEm;
            descentUnits = 0.2 * unitsPerEm;
        }
    }
    const double cellUnits = ascentUnits + descentUnits;
    double pixelsPerEm;
    if (height > 0) {
        // The cell is exactly the height asked for: ascent + descent scaled to fit it.
        font.cellHeight = height;
        font.ascent = static_cast<int>(std::nearbyint(ascentUnits * height / cellUnits));
        pixelsPerEm = height * unitsPerEm / cellUnits;
    } else {
        pixelsPerEm = -static_cast<double>(height);
        font.ascent = static_cast<int>(std::nearbyint(ascentUnits * pixelsPerEm / unitsPerEm));
        font.cellHeight =
            font.ascent + static_cast<int>(std::nearbyint(descentUnits * pixelsPerEm / unitsPerEm));
    }
    if (font.face != nullptr) {
        const auto size = static_cast<FT_F26Dot6>(std::lround(pixelsPerEm * 64.0));
        if (FT_Set_Char_Size(font.face, 0, std::max<FT_F26Dot6>(size, 1), 72, 72) != 0) {
            FT_Done_Face(font.face);
            font.face = nullptr;
        }
    }
}

uint8_t Channel(COLORREF color, int shift) {
    return static_cast<uint8_t>((color >> shift) & 0xFF);
}

// Fills the part of [x0, x1) x [y0, y1) that lies inside the bitmap (rows counted from the top).
void Fill(HBITMAP__& bitmap, int64_t x0, int64_t y0, int64_t x1, int64_t y1, COLORREF color) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, bitmap.width);
    y1 = std::min<int64_t>(y1, bitmap.height);
    if (x0 >= x1) return;
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t row = bitmap.topDown ? y : bitmap.height - 1 - y;
        uint8_t* p = &bitmap.pixels[static_cast<size_t>((row * bitmap.width + x0) * 4)];
        for (int64_t x = x0; x < x1; ++x, p += 4) {
            p[0] = Channel(color, 16);
            p[1] = Channel(color, 8);
            p[2] = Channel(color, 0);
            p[3] = 0;
        }
    }
}

// Blends the rendered glyph in the face's slot over the bitmap with its origin at (left, top).
void Blit(HBITMAP__& bitmap, const FT_Bitmap& glyph, int64_t left, int64_t top, COLORREF text) {
    if (glyph.buffer == nullptr || glyph.rows == 0 || glyph.width == 0) return;
    if (glyph.pixel_mode != FT_PIXEL_MODE_GRAY && glyph.pixel_mode != FT_PIXEL_MODE_MONO) return;
    const int64_t rows = glyph.rows, columns = glyph.width;
    const int64_t gy0 = std::max<int64_t>(0, -top);
    const int64_t gy1 = std::min<int64_t>(rows, bitmap.height - top);
    const int64_t gx0 = std::max<int64_t>(0, -left);
    const int64_t gx1 = std::min<int64_t>(columns, bitmap.width - left);
    // A negative pitch means the rows are stored bottom-up; pitch always steps one row down.
    const int64_t pitch = glyph.pitch;
    const uint8_t* first = pitch >= 0 ? glyph.buffer : glyph.buffer + (rows - 1) * -pitch;
    const int textChannel[3] = {Channel(text, 16), Channel(text, 8), Channel(text, 0)};
    for (int64_t gy = gy0; gy < gy1; ++gy) {
        const uint8_t* source = first + gy * pitch;
        const int64_t y = top + gy;
        const int64_t row = bitmap.topDown ? y : bitmap.height - 1 - y;
        for (int64_t gx = gx0; gx < gx1; ++gx) {
            int coverage;
            if (glyph.pixel_mode == FT_PIXEL_MODE_MONO) {
                coverage = (source[gx >> 3] & (0x80 >> (gx & 7))) != 0 ? 255 : 0;
            } else {
                coverage = glyph.num_grays == 256 || glyph.num_grays < 2
                               ? source[gx]
                               : source[gx] * 255 / (glyph.num_grays - 1);
            }
            if (coverage == 0) continue;
            uint8_t* p = &bitmap.pixels[static_cast<size_t>((row * bitmap.width + left + gx) * 4)];
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<uint8_t>(
                    (p[c] * (255 - coverage) + textChannel[c] * coverage + 127) / 255);
            }
        }
    }
}

}  // namespace

void platform_linux::StartFontconfig() {
    Gdi& gdi = State();
    if (!gdi.fontconfigInit.joinable()) gdi.fontconfigInit = std::thread([] { FcInit(); });
}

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
    const char* family = faceName != nullptr && *faceName != 0 ? faceName : "sans-serif";
    auto font = std::make_unique<HFONT__>();
    font->face = OpenFace(family, weight > 0 ? weight : FW_NORMAL, italic != 0, font->embolden);
    // Synthetic bold only where bold was asked for.
    font->embolden = font->embolden && weight >= 600;
    SizeFont(*font, height);
    if (font->face == nullptr && !State().missingReported) {
        State().missingReported = true;
        std::fprintf(stderr,
                     "plumvane: no usable font found for \"%s\" (fontconfig + FreeType); "
                     "text will not be drawn\n",
                     family);
        std::fflush(stderr);
    }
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
    // 256 MB at most: far beyond any atlas, and no overflow in the size.
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biPlanes != 1 ||
        width <= 0 || height <= 0 || width * height > (int64_t{1} << 26)) {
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
    const int64_t baseline = int64_t{y} + font.ascent;
    for (UINT i = 0; i < length; ++i) {
        if (LoadGlyph(font, static_cast<uint8_t>(text[i])) &&
            FT_Render_Glyph(font.face->glyph, FT_RENDER_MODE_LIGHT) == 0) {
            const FT_GlyphSlot slot = font.face->glyph;
            Blit(bitmap, slot->bitmap, pen + slot->bitmap_left, baseline - slot->bitmap_top,
                 live->text);
        }
        pen += advances[i];
    }
    return TRUE;
}
