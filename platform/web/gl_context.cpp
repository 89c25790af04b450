// WGL on the canvas's WebGL context: SwapBuffers, wglCreateContext, wglMakeCurrent,
// wglDeleteContext. GetDC / ReleaseDC and the pixel format are platform/common/gl_context.cpp's.
//
// The canvas's format is fixed (RGBA 8-8-8-8 shown opaque, no depth: the game draws none). The
// page has one context, made on the canvas; the OpenGL calls on it are the layer's own
// (gl_subset.js). SwapBuffers has nothing to do: the browser shows what was drawn once the
// program yields in Sleep.
// Not implemented: several contexts, sharing lists.
#include "platform/common/gl_context.h"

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

}  // namespace
}  // namespace platform_web

using namespace platform_web;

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
        // The page has already told the player, in its own words; this is for the console.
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
