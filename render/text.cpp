// Outlined text, and the report of GL errors left behind by building a font atlas.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/game.h"
#include "platform/gl.h"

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

// Any pending error means an atlas may be missing, so the program stops with exit code 103.
// Every error is reported on standard output (and flushed) before the message box, so nothing
// is lost whether or not anyone reads the box.
void CheckGLError() {
    // GL keeps one flag per kind of error; a driver that never runs dry must not hang us here.
    constexpr int kMaxReports = 32;
    std::string errors;
    int count = 0;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && count < kMaxReports; e = glGetError()) {
        std::printf("GL Error: %u\r\n", static_cast<unsigned>(e));
        std::fflush(stdout);
        errors += (count++ == 0 ? "" : ", ") + std::to_string(static_cast<unsigned>(e));
    }
    if (count == 0) return;
    const std::string text = std::string("Runtime error 103: OpenGL error") +
                             (count > 1 ? "s " : " ") + errors + " after building a font atlas";
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    std::exit(103);
}
