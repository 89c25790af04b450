// The layer's WGL calls on a real X server: a pixel format, a context that draws into the
// window, and handles that die with it.
#include "platform/gl.h"
#include "tests/support/layer_fixture.h"

namespace {

// One context goes through its whole life here, and the order matters: the pixel format is set
// before the context is made, and the context is current before the first gl call.
TEST_F(LayerTest, GlContextDrawsIntoTheWindow) {
    HWND window = Make("Drawn");
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.cColorBits = 32;
    descriptor.cAlphaBits = 8;
    descriptor.cDepthBits = 16;
    int format = ChoosePixelFormat(dc, &descriptor);
    ASSERT_NE(format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, &descriptor));

    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr) << LastErrorText();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << "wglCreateContext made its context current";
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    GLint depthBits = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    // The 16 bits asked for are a minimum, so a 24-bit depth buffer passes too.
    EXPECT_GE(depthBits, 16);
    EXPECT_TRUE(doubleBuffered);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before the first swap: a double-buffered context reads its back buffer by default, and
    // a swap leaves that buffer undefined. The clear colour's 1.0 comes back as 255.
    glReadPixels(450, 260, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u)
        << "game controllers not opened once frames have been shown";

    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    DestroyWindow(window);
    // The dc is by now only a stale handle value, kept to show that it is refused, as the dead
    // window's handle is below.
    EXPECT_FALSE(SwapBuffers(dc)) << "the DC outlived its window";
    EXPECT_EQ(GetDC(window), nullptr);
}

}  // namespace
