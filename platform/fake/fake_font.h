// Test controls of the fake gdi32 font calls. The fake rasteriser draws each character as a
// solid box, filled with a coverage pattern that differs per character and per pixel, so where
// every character landed in a bitmap can be checked exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fake/fake.h"

namespace fake {

// A character's width (its advance), and a height that counts towards its font's cell: as in
// GDI, GetTextExtentPoint32A reports the cell's height, that of the tallest character, for every
// one, and ExtTextOutA draws each as a box of its width and the cell's height. Unset characters
// are 16 pixels wide and as high as the font's requested cell height.
void SetGlyphSize(int code, int width, int height);
void SetAllGlyphSizes(int width, int height);

// While set, CreateDIBSection fails: no bitmap, and the bits pointer is set to null.
void FailDibSections(bool fail);

// The coverage the fake draws at pixel (x, y) of a character's box, 1 to 255. A rasteriser
// with colour fringes: red gets the full coverage, green half and blue a quarter, so a reader
// that takes the wrong byte of a pixel gets a different number.
uint8_t GlyphCoverage(int code, int x, int y);

// The pixels of the last DIB section deleted, as ExtTextOutA drew them (as stored: 4 bytes a
// pixel, blue, green, red, 0; the caller may have converted the bits in place since), with its
// width and height (negative for top-down rows as requested).
struct Bitmap {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};
const Bitmap& LastDeletedBitmap();

// DCs, fonts and bitmaps created and not yet deleted.
size_t LiveGdiObjects();

}  // namespace fake
