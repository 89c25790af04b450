// gdi32 and WGL on the canvas's WebGL context: GetDC / ReleaseDC, ChoosePixelFormat,
// SetPixelFormat, SwapBuffers, wglCreateContext, wglMakeCurrent, wglDeleteContext.
//
// The window's DC is its own and valid while the window lives. The canvas's format is fixed
// (RGBA 8-8-8-8 shown opaque, no depth: the game draws none), so ChoosePixelFormat offers
// format 1 and SetPixelFormat accepts only it. The page has one context, made on the canvas;
// the OpenGL calls on it are the layer's own (gl_subset.js). SwapBuffers has nothing to do:
// the browser shows what was drawn once the program yields in Sleep.
// Not implemented: GetDC(0) for the screen, several contexts, sharing lists, layer planes.
#include <memory>

#include "platform/web/web_platform.h"

struct HGLRC__ {
    HWND__::Dc* dc = nullptr;
};

namespace platform_web {
namespace {

std::unique_ptr<HGLRC__>& Context() {
    static std::unique_ptr<HGLRC__> context;
    return context;
}

HGLRC LiveContext(HGLRC context) {
    return context != nullptr && context == Context().get() ? context : nullptr;
}

HWND WindowOfDc(HDC dc) {
    HWND window = LiveWindowByDc(dc);
    if (window == nullptr) KeepError(kErrorInvalidHandle);
    return window;
}

}  // namespace
}  // namespace platform_web

using namespace platform_web;

HDC WINAPI GetDC(HWND window) {
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    return reinterpret_cast<HDC>(&live->dc);
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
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
    return WindowOfDc(dc) != nullptr;
}

HGLRC WINAPI wglCreateContext(HDC dc) {
    if (WindowOfDc(dc) == nullptr) return nullptr;
    if (Context() != nullptr) {
        KeepReason("the canvas has one OpenGL context, and it is taken");
        return nullptr;
    }
    char reason[256] = {};
    if (!plumvane_gl_create(reason, sizeof reason)) {
        KeepReason(std::string("no WebGL on this page (") + reason + ")");
        return nullptr;
    }
    Context() = std::make_unique<HGLRC__>();
    return Context().get();
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
    // A null context releases the current one, whatever the DC.
    if (context == nullptr) {
        if (Context() != nullptr) Context()->dc = nullptr;
        plumvane_gl_current(0);
        return TRUE;
    }
    HGLRC live = LiveContext(context);
    if (live == nullptr || WindowOfDc(dc) == nullptr) {
        KeepError(kErrorInvalidHandle);
        return FALSE;
    }
    live->dc = reinterpret_cast<HWND__::Dc*>(dc);
    plumvane_gl_current(1);
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
    if (LiveContext(context) == nullptr) {
        KeepError(kErrorInvalidHandle);
        return FALSE;
    }
    // Deleting the current context leaves none current.
    plumvane_gl_delete();
    Context().reset();
    return TRUE;
}
