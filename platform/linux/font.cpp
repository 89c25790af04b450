// gdi32 fonts on FreeType + fontconfig: CreateFontA, and the characters' advances and coverage
// for the DCs and text output of platform/common/gdi.cpp.
//
// Implemented: fonts found through fontconfig by family, weight and slant ("Arial" resolves to a
// metric-compatible face where it is not installed), with GDI's height rule (positive: cell
// height = ascent + descent from the face's Windows metrics; negative: em height), advances in
// whole pixels, greyscale coverage blended over the bitmap, Windows-1252 bytes; DIB sections of
// up to 2^26 pixels.
// Not implemented: width, escapement, orientation, underline, strike-out, charset, precision and
// quality are ignored (always greyscale); no kerning.
//
// FreeType and fontconfig are loaded with the first font and let go once no font is live
// (ReleaseFontsIfUnused): the game needs them only for its atlases.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/cp1252.h"
#include "platform/common/gdi.h"
#include "platform/common/live_handles.h"
#include "platform/linux/font.h"
#include "platform/linux/library.h"
#include "platform/win32.h"

using namespace platform_common;

namespace {

// Every call the layer makes into FreeType (FT_) and fontconfig (Fc).
#define PLUMVANE_FONT_CALLS(X) \
    X(FT_Init_FreeType)        \
    X(FT_Done_FreeType)        \
    X(FT_New_Face)             \
    X(FT_Done_Face)            \
    X(FT_Set_Char_Size)        \
    X(FT_Get_Sfnt_Table)       \
    X(FT_Get_Char_Index)       \
    X(FT_Load_Glyph)           \
    X(FT_GlyphSlot_Embolden)   \
    X(FT_Get_Glyph)            \
    X(FT_Glyph_To_Bitmap)      \
    X(FT_Done_Glyph)           \
    X(FcInit)                  \
    X(FcFini)                  \
    X(FcPatternCreate)         \
    X(FcPatternDestroy)        \
    X(FcPatternAddString)      \
    X(FcPatternAddInteger)     \
    X(FcPatternAddBool)        \
    X(FcWeightFromOpenType)    \
    X(FcConfigSubstitute)      \
    X(FcDefaultSubstitute)     \
    X(FcFontMatch)             \
    X(FcPatternGetString)      \
    X(FcPatternGetInteger)     \
    X(FcPatternGetBool)

struct FontCalls {
#define PLUMVANE_FONT_CALL(name) decltype(&::name) name = nullptr;
    PLUMVANE_FONT_CALLS(PLUMVANE_FONT_CALL)
#undef PLUMVANE_FONT_CALL
};

// The calls, while the libraries are loaded (every font's face and glyphs belong to them).
const FontCalls& Calls();

}  // namespace

struct HFONT__ {
    FT_Face face = nullptr;  // null: nothing could be found, and every character is empty
    bool embolden = false;   // bold asked for, but only a regular face found
    int cellHeight = 0;
    int ascent = 0;
    std::array<int, 256> advance{};
    std::array<bool, 256> measured{};
    // Each character as it was loaded to be measured (hinted, emboldened where needed), and once
    // drawn its rendered bitmap: a character is loaded and rendered once however often it is
    // drawn. Null where it could not be loaded or kept.
    std::array<FT_Glyph, 256> glyphs{};

    ~HFONT__() {
        for (FT_Glyph glyph : glyphs) {
            if (glyph != nullptr) Calls().FT_Done_Glyph(glyph);
        }
        if (face != nullptr) Calls().FT_Done_Face(face);
    }
};

namespace {

// The layer's font state: the two libraries and their calls, the live fonts and the one FreeType
// library.
struct Gdi {
    platform_linux::Library freetype;
    platform_linux::Library fontconfig;
    FontCalls calls;
    bool loaded = false;
    std::vector<std::unique_ptr<HFONT__>> fonts;
    FT_Library library = nullptr;
    bool libraryTried = false;
    bool missingReported = false;
    // fontconfig reads its configuration and font cache here while the window opens.
    std::thread fontconfigInit;

    ~Gdi() {
        if (fontconfigInit.joinable()) fontconfigInit.join();
        fonts.clear();  // their faces belong to the library
        if (library != nullptr) calls.FT_Done_FreeType(library);
        freetype.Keep();
        fontconfig.Keep();
    }
};

Gdi& State() {
    static Gdi gdi;
    return gdi;
}

const FontCalls& Calls() {
    return State().calls;
}

// Loads FreeType and fontconfig and finds every call; false where either cannot be loaded or
// lacks a call (the reason in the library's Error()).
bool LoadLibraries() {
    Gdi& gdi = State();
    if (gdi.loaded) return true;
    if (!gdi.freetype.Open("libfreetype.so.6") || !gdi.fontconfig.Open("libfontconfig.so.1")) {
        return false;
    }
    bool found = true;
    auto owner = [&gdi](const char* name) -> platform_linux::Library& {
        return std::strncmp(name, "FT_", 3) == 0 ? gdi.freetype : gdi.fontconfig;
    };
#define PLUMVANE_FIND_CALL(name) found = found && owner(#name).Find(#name, gdi.calls.name);
    PLUMVANE_FONT_CALLS(PLUMVANE_FIND_CALL)
#undef PLUMVANE_FIND_CALL
    gdi.loaded = found;
    return found;
}

// Why the libraries could not be loaded, or empty.
std::string LoadError() {
    const Gdi& gdi = State();
    if (gdi.loaded) return {};
    return !gdi.freetype.Error().empty() ? gdi.freetype.Error() : gdi.fontconfig.Error();
}

FT_Library Library() {
    Gdi& gdi = State();
    if (gdi.fontconfigInit.joinable()) gdi.fontconfigInit.join();
    if (!gdi.libraryTried) {
        gdi.libraryTried = true;
        if (!LoadLibraries() || gdi.calls.FT_Init_FreeType(&gdi.library) != 0) {
            gdi.library = nullptr;
        }
    }
    return gdi.library;
}

// fontconfig's own init, done at most once, after the early start if there was one.
bool FontconfigReady() {
    Gdi& gdi = State();
    if (gdi.fontconfigInit.joinable()) gdi.fontconfigInit.join();
    return gdi.calls.FcInit() == FcTrue;
}

// Light hinting: crisp horizontal stems and baseline at this size, widths kept close to the
// design, advances in whole pixels.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// Loads (and emboldens where needed) one character into the face's slot; false if none.
bool LoadGlyph(HFONT__& font, uint8_t byte) {
    if (font.face == nullptr) return false;
    const FT_UInt index = Calls().FT_Get_Char_Index(font.face, Cp1252ToCodePoint(byte));
    if (Calls().FT_Load_Glyph(font.face, index, kLoadFlags) != 0) return false;
    if (font.embolden) Calls().FT_GlyphSlot_Embolden(font.face->glyph);
    return true;
}

// The face for a family and weight, as fontconfig picks it; null where nothing usable exists.
FT_Face OpenFace(const char* family, int weight, bool italic, bool& embolden) {
    FT_Library library = Library();
    if (library == nullptr || !FontconfigReady()) return nullptr;
    const FontCalls& fc = Calls();
    FcPattern* pattern = fc.FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    fc.FcPatternAddInteger(pattern, FC_WEIGHT,
                           fc.FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    fc.FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc.FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc.FcFontMatch(nullptr, pattern, &result);
    fc.FcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;

    FT_Face face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcBool synthetic = FcFalse;
    if (fc.FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        fc.FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (fc.FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0) {
            face = nullptr;
        }
    }
    // fontconfig asks for synthetic bold when the family has no bold face of its own.
    fc.FcPatternGetBool(match, FC_EMBOLDEN, 0, &synthetic);
    embolden = synthetic == FcTrue;
    fc.FcPatternDestroy(match);
    if (face != nullptr && !FT_IS_SCALABLE(face)) {
        fc.FT_Done_Face(face);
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
        const auto* os2 =
            static_cast<const TT_OS2*>(Calls().FT_Get_Sfnt_Table(font.face, FT_SFNT_OS2));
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
        if (Calls().FT_Set_Char_Size(font.face, 0, std::max<FT_F26Dot6>(size, 1), 72, 72) != 0) {
            Calls().FT_Done_Face(font.face);
            font.face = nullptr;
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
            Blend(Pixel(bitmap, left + gx, y), textChannel, coverage);
        }
    }
}

}  // namespace

void platform_linux::StartFontconfig() {
    Gdi& gdi = State();
    if (gdi.fontconfigInit.joinable() || gdi.loaded) return;
    // The libraries are loaded on the thread too; nothing on the game's thread touches the
    // font state before it is joined.
    gdi.fontconfigInit = std::thread([] {
        if (LoadLibraries()) Calls().FcInit();
    });
}

void platform_linux::ReleaseFontsIfUnused() {
    Gdi& gdi = State();
    if (!gdi.fonts.empty() || !gdi.libraryTried) return;
    if (gdi.fontconfigInit.joinable()) gdi.fontconfigInit.join();
    if (gdi.loaded) {
        if (gdi.library != nullptr) gdi.calls.FT_Done_FreeType(gdi.library);
        gdi.calls.FcFini();
    }
    gdi.library = nullptr;
    gdi.libraryTried = false;
    gdi.loaded = false;
    gdi.calls = {};
    gdi.fontconfig.Close();
    gdi.freetype.Close();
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
        const std::string why = LoadError();
        if (!why.empty()) {
            std::fprintf(stderr,
                         "plumvane: cannot load FreeType and fontconfig (%s); text will not be "
                         "drawn\n",
                         why.c_str());
        } else {
            std::fprintf(stderr,
                         "plumvane: no usable font found for \"%s\" (fontconfig + FreeType); "
                         "text will not be drawn\n",
                         family);
        }
        std::fflush(stderr);
    }
    HFONT created = font.get();
    State().fonts.push_back(std::move(font));
    return created;
}

// ---- What platform/common/gdi.cpp asks of the layer --------------------------------------------

namespace platform_common {

// 256 MB.
int64_t LargestDibPixels() {
    return int64_t{1} << 26;
}

HFONT LiveFont(HGDIOBJ object) {
    return FindLive(State().fonts, object);
}

void DeleteFont(HFONT font) {
    EraseLive(State().fonts, font);
}

int CellHeight(HFONT font) {
    return font->cellHeight;
}

int Advance(HFONT font, uint8_t byte) {
    if (!font->measured[byte]) {
        font->measured[byte] = true;
        font->advance[byte] = 0;
        if (LoadGlyph(*font, byte)) {
            font->advance[byte] =
                static_cast<int>(std::nearbyint(font->face->glyph->advance.x / 64.0));
            // The outline is kept for drawing, so that the character is not loaded again.
            if (Calls().FT_Get_Glyph(font->face->glyph, &font->glyphs[byte]) != 0) {
                font->glyphs[byte] = nullptr;
            }
        }
    }
    return font->advance[byte];
}

void DrawCharacter(HBITMAP__& bitmap, HFONT font, uint8_t byte, int64_t x, int64_t y,
                   COLORREF text) {
    Advance(font, byte);
    FT_Glyph& glyph = font->glyphs[byte];
    if (glyph == nullptr) return;
    // Rendered in place the first time: the outline gives way to its bitmap.
    if (glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        Calls().FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_LIGHT, nullptr, 1) != 0) {
        return;
    }
    const auto* rendered = reinterpret_cast<const FT_BitmapGlyphRec*>(glyph);
    const int64_t baseline = y + font->ascent;
    Blit(bitmap, rendered->bitmap, x + rendered->left, baseline - rendered->top, text);
}

}  // namespace platform_common
