// Font atlases: the 256 characters of a face rendered once by the system's rasteriser into a
// 16 x 16 grid, uploaded as a white texture whose alpha is the coverage.
#pragma once

#include <cstdint>
#include <string>

#include "render/math.h"

struct TGlyph {
    int32_t Width;    // advance, and the width of the character's box
    int32_t Height;   // as the rasteriser reports it for the one character
    int32_t OffsetX;  // from the cell's left edge to the box
    int32_t OffsetY;  // from the cell's top edge to the box
};

struct TFont {
    TGlyph Glyphs[256];
    int32_t CellWidth;
    int32_t CellHeight;
    uint32_t Texture;
    int32_t TexWidth;
    int32_t TexHeight;
    int32_t FontHeight;
    std::string Name;

    // Needs the window's GL context to be current.
    void Init(const std::string& faceName, bool bold);
    void Done();
    // Opens and closes its own block of quads.
    void DrawText(TVec2 position, TVec2 scale, const std::string& text, TColor32 color) const;
    int32_t TextWidth(const std::string& text) const;
    int32_t TextHeight(const std::string& text) const;
};

// Reports and clears every pending GL error; any error ends the program with exit code 103.
void CheckGLError();
