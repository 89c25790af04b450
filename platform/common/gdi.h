// The GDI text machinery every layer shares (gdi.cpp): memory DCs, 32-bit DIB sections,
// object selection and deletion, colours and alignment, text extents and the ExtTextOutA loop.
// Each layer's font.cpp owns its fonts (HFONT__, CreateFontA) and rasterises the characters,
// supplying the functions declared under "Supplied by each layer" below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

// Zeroed memory mapped for one DIB section alone, as a section is on Windows: deleting the
// bitmap gives it back to the system at once. From the heap, the second atlas's megabyte would
// stay with the process after start-up (once glibc has unmapped a freed block of a size, it
// serves that size from the heap and keeps it when freed).
class SectionMemory {
public:
    SectionMemory() = default;
    ~SectionMemory();
    SectionMemory(const SectionMemory&) = delete;
    SectionMemory& operator=(const SectionMemory&) = delete;

    // Once per bitmap; false, with nothing held, when the system has no memory to give.
    bool Map(size_t bytes);
    uint8_t* data() const {
        return bytes_;
    }
    uint8_t& operator[](size_t at) const {
        return bytes_[at];
    }

private:
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
};

// A DIB section's pixels: blue, green, red, 0 per pixel.
struct HBITMAP__ {
    int width = 0;
    int height = 0;  // rows
    bool topDown = false;
    SectionMemory pixels;
};

namespace platform_common {

// ---- Supplied by each layer ---------------------------------------------------------------------

// The largest DIB section the layer hands out, in pixels.
int64_t LargestDibPixels();
// The live font a handle points at, or null; and freeing one (no DC has it selected).
HFONT LiveFont(HGDIOBJ object);
void DeleteFont(HFONT font);
// The font's cell height (ascent + descent) and a character's advance, in whole pixels.
int CellHeight(HFONT font);
int Advance(HFONT font, uint8_t byte);
// Blends one character in the text colour over the bitmap by its coverage, with the pen at x and
// the cell's top at y. Every write is clipped to the bitmap.
void DrawCharacter(HBITMAP__& bitmap, HFONT font, uint8_t byte, int64_t x, int64_t y,
                   COLORREF text);

// ---- For the layer
// -------------------------------------------------------------------------------

// The live DIB section a handle points at, or null.
HBITMAP LiveBitmap(HGDIOBJ object);
// The memory DCs and DIB sections made and not yet deleted: how many, and dropping them all (for
// a layer started afresh, the tests' fake).
size_t LiveDcsAndBitmaps();
void ForgetDcsAndBitmaps();

// ---- For the layers' rasterisers ----------------------------------------------------------------

inline uint8_t Channel(COLORREF color, int shift) {
    return static_cast<uint8_t>((color >> shift) & 0xFF);
}

// The pixel at (x, y), rows counted from the top whatever the bitmap's row order; in range.
inline uint8_t* Pixel(HBITMAP__& bitmap, int64_t x, int64_t y) {
    const int64_t row = bitmap.topDown ? y : bitmap.height - 1 - y;
    return &bitmap.pixels[static_cast<size_t>((row * bitmap.width + x) * 4)];
}

// Blends the text colour (as blue, green, red) over a pixel by coverage 0-255, rounded.
inline void Blend(uint8_t* pixel, const int text[3], int coverage) {
    for (int c = 0; c < 3; ++c) {
        pixel[c] =
            static_cast<uint8_t>((pixel[c] * (255 - coverage) + text[c] * coverage + 127) / 255);
    }
}

}  // namespace platform_common
