// Font atlases: every character code of a face rendered once by the system's rasteriser into
// its own cell of a 16 x 16 grid, uploaded as a white texture whose alpha is the coverage.
#include "render/font.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/gl.h"

namespace {

// The smallest power of two not below the need, at most 2048.
int32_t TextureSide(int64_t need) {
    int32_t side = 1;
    while (side < need && side < 2048) side *= 2;
    return side;
}

// The cell must hold the widest and the tallest character; the texture, 16 cells a side, is
// rounded up to powers of two and the cells grow to fill it.
void MeasureCells(HDC dc, TFont& font) {
    font.CellWidth = 0;
    font.CellHeight = 0;
    for (int code = 0; code < 256; ++code) {
        const char ch = static_cast<char>(code);
        SIZE size{};
        GetTextExtentPoint32A(dc, &ch, 1, &size);
        if (size.cx > font.CellWidth) font.CellWidth = size.cx;
        if (size.cy > font.CellHeight) font.CellHeight = size.cy;
    }
    font.TexWidth = TextureSide(16 * int64_t{font.CellWidth});
    font.TexHeight = TextureSide(16 * int64_t{font.CellHeight});
    font.CellWidth = font.TexWidth / 16;
    font.CellHeight = font.TexHeight / 16;
}

// A 32-bit top-down bitmap of the texture's size, selected into the DC; its pixels in bits.
HBITMAP SelectAtlasBitmap(HDC dc, int32_t width, int32_t height, void*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
    return bitmap;
}

// Each character white on black, centred in its cell, with its box kept in Glyphs.
void RasteriseCharacters(HDC dc, TFont& font) {
    SetTextColor(dc, 0xFFFFFF);
    SetBkColor(dc, 0);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            const int code = row * 16 + column;
            const char ch = static_cast<char>(code);
            SIZE size{};
            GetTextExtentPoint32A(dc, &ch, 1, &size);
            TGlyph& glyph = font.Glyphs[code];
            glyph.Width = size.cx;
            glyph.Height = size.cy;
            glyph.OffsetX = (font.CellWidth - glyph.Width) / 2;
            glyph.OffsetY = (font.CellHeight - glyph.Height) / 2;
            ExtTextOutA(dc, font.CellWidth * column + glyph.OffsetX,
                        font.CellHeight * row + glyph.OffsetY, ETO_OPAQUE, nullptr, &ch, 1,
                        nullptr);
        }
    }
}

// White texels whose alpha is the bitmap's red (each pixel is stored blue, green, red, 0),
// converted in the bitmap itself: a texel takes the place of its own pixel, so no second buffer
// is needed. Without a bitmap there is nothing to take: the atlas is transparent, held in
// transparent.
const uint8_t* ConvertToTexels(void* bits, size_t texels, std::vector<uint8_t>& transparent) {
    auto* rgba = static_cast<uint8_t*>(bits);
    if (rgba == nullptr) {
        transparent.assign(texels * 4, 255);
        for (size_t i = 0; i < texels; ++i) transparent[i * 4 + 3] = 0;
        return transparent.data();
    }
    for (size_t i = 0; i < texels; ++i) {
        uint8_t* texel = rgba + i * 4;
        texel[3] = texel[2];
        texel[0] = texel[1] = texel[2] = 255;
    }
    return rgba;
}

// A new texture holding the texels, filtered linearly; none is left bound.
GLuint UploadTexture(const uint8_t* rgba, int32_t width, int32_t height) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

void TFont::Init(const std::string& faceName, bool bold) {
    FontHeight = 32;
    Name = faceName;

    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_TEXT);
    HFONT font = CreateFontA(FontHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, VARIABLE_PITCH, Name.c_str());
    SelectObject(dc, font);

    MeasureCells(dc, *this);
    void* bits = nullptr;
    HBITMAP bitmap = SelectAtlasBitmap(dc, TexWidth, TexHeight, bits);
    RasteriseCharacters(dc, *this);
    std::vector<uint8_t> transparent;
    const size_t texels = static_cast<size_t>(TexWidth) * static_cast<size_t>(TexHeight);
    Texture = UploadTexture(ConvertToTexels(bits, texels, transparent), TexWidth, TexHeight);
    CheckGLError();

    // Deleting the DC first frees the bitmap and the font from it, so their deletion succeeds.
    transparent = {};
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
}

void TFont::Done() {
    const GLuint texture = Texture;
    glDeleteTextures(1, &texture);
}

void TFont::DrawText(TVec2 position, TVec2 scale, const std::string& text, TColor32 color) const {
    // One cell in texture coordinates.
    const float su = static_cast<float>(static_cast<double>(CellWidth) / TexWidth);
    const float sv = static_cast<float>(static_cast<double>(CellHeight) / TexHeight);
    float pen = position.X;

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glBegin(GL_QUADS);
    const TColor4f rgba = ColorToFloats(color);
    glColor4fv(&rgba.R);
    for (const char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        const TGlyph& glyph = Glyphs[c];
        const float s0 = static_cast<float>(c % 16) * su;
        const float t0 = static_cast<float>(c / 16) * sv;
        const float s1 = s0 + su;
        const float t1 = t0 + sv;
        // The whole cell is drawn, hanging down from the line's top; its transparent margins
        // overlap the neighbours while the pen moves on by the character's own width.
        const float x0 = pen - static_cast<float>(glyph.OffsetX) * scale.X;
        const float y0 = position.Y - static_cast<float>(glyph.OffsetY) * scale.Y;
        const float x1 = x0 + static_cast<float>(CellWidth) * scale.X;
        const float y1 = y0 - static_cast<float>(CellHeight) * scale.Y;
        pen = pen + static_cast<float>(glyph.Width) * scale.X;
        glTexCoord2f(s0, t0);
        glVertex2f(x0, y0);
        glTexCoord2f(s1, t0);
        glVertex2f(x1, y0);
        glTexCoord2f(s1, t1);
        glVertex2f(x1, y1);
        glTexCoord2f(s0, t1);
        glVertex2f(x0, y1);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

int32_t TFont::TextWidth(const std::string& text) const {
    int32_t width = 0;
    for (const char ch : text) width += Glyphs[static_cast<uint8_t>(ch)].Width;
    return width;
}

int32_t TFont::TextHeight(const std::string& text) const {
    int32_t height = 0;
    for (const char ch : text) {
        const int32_t h = Glyphs[static_cast<uint8_t>(ch)].Height;
        if (h > height) height = h;
    }
    return height;
}

// Any pending error means an atlas may be missing, so the program stops with exit code 103.
// Every error is reported on standard output (and flushed), and the summary on standard error,
// before the message box, so nothing is lost whether or not a box can be shown or read.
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
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    std::exit(103);
}
