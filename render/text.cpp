// Outlined text, and the number-to-text conversion the score line and the caption use.
#include "render/text.h"

#include <string>

#include "app/game.h"

void TGame::DrawText(TVec2 position, TVec2 scale, const std::string& text, TColor32 color,
                     bool bold, float outlineWidth) {
    const TFont& font = bold ? BoldFont : Font;
    // Red, green and blue inverted; the alpha stays the text's own.
    const TColor32 outline = (InvertColor(color) & 0x00FFFFFFu) | (color & 0xFF000000u);
    const TVec2 o = VecScale(scale, outlineWidth);
    font.DrawText(VecAdd(position, {-o.X, 0.0f}), scale, text, outline);
    font.DrawText(VecAdd(position, {o.X, 0.0f}), scale, text, outline);
    font.DrawText(VecAdd(position, {0.0f, -o.Y}), scale, text, outline);
    font.DrawText(VecAdd(position, {0.0f, o.Y}), scale, text, outline);
    // Last, so that it lies on top.
    font.DrawText(position, scale, text, color);
}

std::string IntToStr(int32_t value) {
    return std::to_string(value);
}
