// The whole text chain on a real display: a window and GL context made through our Win32 layer,
// the bold atlas of "Arial" built by TFont::Init, "SCORE: 0" drawn by TFont::DrawText at one
// screen pixel per atlas pixel, and the frame read back. The frame must show the same white
// coverage that the rasteriser gives for the string drawn straight into a bitmap.
// Needs a display (tests/support/run_with_xvfb.sh gives it one). With PLUMVANE_TEXT_PPM=path set,
// the frame is also written there as a PPM image to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "render/font.h"

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The string as the rasteriser draws it straight into a top-down bitmap: red of each pixel.
std::vector<uint8_t> RasteriseDirectly(const std::string& text, int width, int height) {
    // A null argument gives a memory DC compatible with the screen, so the drawing never touches
    // the test's window.
    HDC dc = CreateCompatibleDC(nullptr);
    // The height is positive, so 32 is the height of the character cell and not of the letters
    // alone. The weight and quality must stay those of the bold atlas, or the two drawings would
    // differ in their edges.
    HFONT font =
        CreateFontA(32, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    SelectObject(dc, font);
    BITMAPINFO info{};
    // The negative height puts row 0 at the top. At 32 bits a pixel the rows need no padding, so
    // pixel i starts at byte i * 4.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
    // White on black makes each colour byte the coverage itself: 0 outside a letter, 255 inside,
    // values between on the edges.
    SetTextColor(dc, 0xFFFFFF);
    SetBkColor(dc, 0);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, text.data(), static_cast<UINT>(text.size()),
                nullptr);
    std::vector<uint8_t> red(static_cast<size_t>(width) * height);
    // Without a bitmap the result stays all zero at its full size, so the caller can still index
    // it.
    if (bits != nullptr) {
        // The bytes of a pixel run blue, green, red, unused; offset 2 is red.
        for (size_t i = 0; i < red.size(); ++i) red[i] = static_cast<uint8_t*>(bits)[i * 4 + 2];
    }
    // GDI does not delete a bitmap or font properly while a DC still has it selected, so the DC
    // goes first.
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
    return red;
}

// The widest and tallest single character, as TFont::Init measures them.
SIZE LargestCharacter() {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font =
        CreateFontA(32, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    SelectObject(dc, font);
    SIZE largest{0, 0};
    for (int code = 0; code < 256; ++code) {
        const char ch = static_cast<char>(code);
        SIZE size{};
        GetTextExtentPoint32A(dc, &ch, 1, &size);
        // Width and height are taken separately and may come from two different characters.
        largest.cx = std::max(largest.cx, size.cx);
        largest.cy = std::max(largest.cy, size.cy);
    }
    DeleteDC(dc);
    DeleteObject(font);
    return largest;
}

// The smallest power of two that is at least need, but no more than 2048: 480 gives 512, 528 gives
// 1024, 3216 gives 2048. Zero gives 1.
int PowerOfTwoFor(int need) {
    int side = 1;
    while (side < need && side < 2048) side *= 2;
    return side;
}

void WritePpm(const char* path, const std::vector<uint8_t>& rgba, int width, int height) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y) {  // GL rows run bottom-up
        // Three of the four bytes are written, as P6 has no alpha.
        for (int x = 0; x < width; ++x) std::fwrite(&rgba[(y * width + x) * 4], 1, 3, file);
    }
    std::fclose(file);
}

TEST(TextFrame, ScoreDrawnThroughTheGameMatchesTheRasterisersOwnDrawing) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // With its own DC the window keeps the pixel format and the current context on one DC for its
    // whole life.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TextFrameTest";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "TextFrameTest", "text frame", WS_POPUP | WS_VISIBLE, 0, 0,
                                  320, 96, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr) << "no window (is there a display?)";
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof(descriptor);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cDepthBits = 16;
    // The pixel format has to be set before wglCreateContext, which makes a context for the format
    // of the DC.
    SetPixelFormat(dc, ChoosePixelFormat(dc, &descriptor), &descriptor);
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr) << "no OpenGL context";
    ASSERT_TRUE(wglMakeCurrent(dc, context));

    TFont font{};
    font.Init("Arial", true);
    const SIZE largest = LargestCharacter();
    // The atlas is 16 characters by 16, so each side must hold 16 of the largest: a height of 32
    // needs exactly 512.
    EXPECT_EQ(font.TexWidth, PowerOfTwoFor(16 * largest.cx)) << "largest " << largest.cx;
    EXPECT_EQ(font.TexHeight, PowerOfTwoFor(16 * largest.cy)) << "largest " << largest.cy;
    EXPECT_EQ(glGetError(), GL_NO_ERROR) << "building the atlas";

    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);  // one unit per pixel, Y up
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // The texels are white with the coverage as alpha, so blending over black leaves the coverage
    // itself in red, green and blue. That is what makes the frame comparable with the bitmap.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const std::string text = "SCORE: 0";
    const int left = 16, top = height - 16;
    // Scale 1 at whole coordinates puts texel centres on pixel centres, so linear filtering mixes
    // in no neighbours.
    font.DrawText({static_cast<float>(left), static_cast<float>(top)}, {1, 1}, text, 0xFFFFFFFF);
    glFinish();
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
    // The buffers are never swapped, so this reads the back buffer just drawn, bottom row first.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    if (const char* path = std::getenv("PLUMVANE_TEXT_PPM")) WritePpm(path, frame, width, height);

    // Frame pixel (x, y) counted from the top.
    auto red = [&](int x, int y) { return int(frame[((height - 1 - y) * width + x) * 4]); };
    const int textWidth = font.TextWidth(text), textHeight = font.TextHeight(text);
    int white = 0, grey = 0, stray = 0, worst = 0;
    const std::vector<uint8_t> expected = RasteriseDirectly(text, textWidth, textHeight);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = red(x, y);
            const int g = frame[((height - 1 - y) * width + x) * 4 + 1];
            const int b = frame[((height - 1 - y) * width + x) * 4 + 2];
            // The text starts 16 pixels from the left and from the top, so frame pixel (16, 16) is
            // pixel (0, 0) of the expected bitmap.
            const int tx = x - left, ty = y - (height - top);
            const bool inBox = tx >= 0 && ty >= 0 && tx < textWidth && ty < textHeight;
            if (!inBox) {
                stray += r != 0;
                continue;
            }
            white += r >= 250 && g >= 250 && b >= 250;
            grey += r > 0 && r < 250;
            // The worst single pixel counts, not an average, so one misplaced edge is enough to
            // show. The limit of 2 below leaves room for rounding in the blend.
            worst = std::max(worst, std::abs(r - expected[ty * textWidth + tx]));
        }
    }
    EXPECT_GT(textWidth, 100) << "the width of \"SCORE: 0\"";
    EXPECT_EQ(textHeight, 32) << "the height of \"SCORE: 0\"";
    // The counts of white and grey pixels keep an empty frame from passing against an equally
    // empty bitmap.
    EXPECT_GT(white, 300) << "white pixels where the text is";
    EXPECT_GT(grey, 50) << "anti-aliased pixels on its edges";
    EXPECT_EQ(stray, 0) << "lit pixels outside the text's box";
    EXPECT_LE(worst, 2) << "the largest difference from the rasteriser's own drawing";

    // The texture is deleted while the context is still current; after wglMakeCurrent(nullptr,
    // nullptr) the GL call would have nothing to act on.
    font.Done();
    EXPECT_EQ(glGetError(), GL_NO_ERROR) << "deleting the atlas";
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    // A window class can't be unregistered while a window of it exists.
    DestroyWindow(window);
    UnregisterClassA("TextFrameTest", windowClass.hInstance);
}

}  // namespace
