// gdi32 and WGL on SDL's OpenGL contexts: GetDC / ReleaseDC, ChoosePixelFormat, SetPixelFormat,
// SwapBuffers, wglCreateContext, wglMakeCurrent, wglDeleteContext.
//
// A window's DC is its own (CS_OWNDC behaviour for every class) and stays valid until the
// window is destroyed. The surface's format is fixed when the window is made (RGBA 8-8-8-8,
// depth 16, double-buffered: what the game asks for), so ChoosePixelFormat always offers format
// 1 and SetPixelFormat accepts only it; the descriptor's fields are not matched. No swap
// interval is set here: the driver's default stands.
// Not implemented: GetDC(0) for the screen, sharing lists, layer planes, several formats.
#include "platform/common/live_handles.h"
#include "platform/linux/linux_platform.h"

struct HGLRC__ {
    SDL_GLContext context = nullptr;
};

namespace platform_linux {
namespace {

struct GlContexts {
    std::vector<std::unique_ptr<HGLRC__>> live;
};

GlContexts& Contexts() {
    static GlContexts contexts;
    return contexts;
}

HGLRC LiveContext(HGLRC context) {
    return FindLive(Contexts().live, context);
}

HWND WindowOfDc(HDC dc) {
    HWND window = LiveWindowByDc(dc);
    if (window == nullptr) KeepError(kErrorInvalidHandle);
    return window;
}

}  // namespace
}  // namespace platform_linux

using namespace platform_linux;

HDC WINAPI GetDC(HWND window) {
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    return reinterpret_cast<HDC>(&live->dc);
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
    // Nothing to free: the DC belongs to the window. 1 when it was that window's DC.
    HWND owner = LiveWindowByDc(dc);
    return owner != nullptr && owner == window ? 1 : 0;
}

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (WindowOfDc(dc) == nullptr) return 0;
    if (descriptor == nullptr) {
        KeepError(kErrorInvalidParameter);
        return 0;
    }
    return 1;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (WindowOfDc(dc) == nullptr) return FALSE;
    if (format != 1) {
        KeepError(kErrorInvalidParameter);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc) {
    HWND window = WindowOfDc(dc);
    if (window == nullptr) return FALSE;
    SDL_GL_SwapWindow(window->sdl);
    return TRUE;
}

HGLRC WINAPI wglCreateContext(HDC dc) {
    HWND window = WindowOfDc(dc);
    if (window == nullptr) return nullptr;
    // SDL makes a new context current at once; WGL does not, so the caller's current pair is
    // put back.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
    if (context == nullptr) {
        KeepReason(std::string("no OpenGL context can be made (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_GL_MakeCurrent(previous != nullptr ? previousWindow : window->sdl, previous);
    auto& live = Contexts().live;
    live.push_back(std::make_unique<HGLRC__>());
    live.back()->context = context;
    return live.back().get();
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
    // A null context releases the current one, whatever the DC.
    if (context == nullptr) {
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        return TRUE;
    }
    HGLRC live = LiveContext(context);
    HWND window = WindowOfDc(dc);
    if (live == nullptr || window == nullptr) {
        KeepError(kErrorInvalidHandle);
        return FALSE;
    }
    if (SDL_GL_MakeCurrent(window->sdl, live->context) != 0) {
        KeepReason(std::string("the OpenGL context cannot be made current (") + SDL_GetError() +
                   ")");
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
    HGLRC live = LiveContext(context);
    if (live == nullptr) {
        KeepError(kErrorInvalidHandle);
        return FALSE;
    }
    // SDL releases the context first if it is current, leaving none.
    SDL_GL_DeleteContext(live->context);
    EraseLive(Contexts().live, live);
    return TRUE;
}
