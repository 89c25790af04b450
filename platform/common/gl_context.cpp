// gdi32 window DCs and pixel formats, for every layer (Linux, the page, the tests' fake): GetDC,
// ReleaseDC, ChoosePixelFormat, SetPixelFormat.
//
// A window's DC is its own (CS_OWNDC behaviour for every class) and stays valid until the
// window is destroyed. Each layer fixes the surface's format when it makes the window (what the
// game asks for), so ChoosePixelFormat always offers format 1 and SetPixelFormat accepts only
// it; the descriptor's fields are not matched.
// Not implemented: GetDC(0) for the screen, several formats, layer planes.
#include "platform/common/gl_context.h"

#include "platform/common/errors.h"
#include "platform/common/observer.h"
#include "platform/common/window.h"

namespace platform_common {

HWND WindowOfDc(HDC dc) {
    HWND window = LiveWindowByDc(dc);
    if (window == nullptr) KeepError(kErrorInvalidHandle);
    return window;
}

namespace {

// Observed as: the DC, the format (0 for ChoosePixelFormat), then every descriptor field in order.
// clang-format off
void ObserveDescriptor(const char* name, HDC dc, int format, const PIXELFORMATDESCRIPTOR* d) {
    Observe([&] {
        if (d == nullptr) return ObservedCall{name, {Id(dc), format}, {}};
        return ObservedCall{name,
                            {Id(dc), format, d->nSize, d->nVersion, d->dwFlags, d->iPixelType,
                             d->cColorBits, d->cRedBits, d->cRedShift, d->cGreenBits,
                             d->cGreenShift, d->cBlueBits, d->cBlueShift, d->cAlphaBits,
                             d->cAlphaShift, d->cAccumBits, d->cAccumRedBits, d->cAccumGreenBits,
                             d->cAccumBlueBits, d->cAccumAlphaBits, d->cDepthBits, d->cStencilBits,
                             d->cAuxBuffers, d->iLayerType, d->bReserved, d->dwLayerMask,
                             d->dwVisibleMask, d->dwDamageMask},
                            {}};
    });
}
// clang-format on

}  // namespace
}  // namespace platform_common

using namespace platform_common;

HDC WINAPI GetDC(HWND window) {
    Observe([&] { return ObservedCall{"GetDC", {Id(window)}, {}}; });
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    return WindowDc(live);
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
    Observe([&] { return ObservedCall{"ReleaseDC", {Id(window), Id(dc)}, {}}; });
    // Nothing to free: the DC belongs to the window. 1 when it was that window's DC.
    HWND owner = LiveWindowByDc(dc);
    return owner != nullptr && owner == window ? 1 : 0;
}

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
    ObserveDescriptor("ChoosePixelFormat", dc, 0, descriptor);
    if (WindowOfDc(dc) == nullptr) return 0;
    if (descriptor == nullptr) {
        KeepError(kErrorInvalidParameter);
        return 0;
    }
    return 1;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
    ObserveDescriptor("SetPixelFormat", dc, format, descriptor);
    if (WindowOfDc(dc) == nullptr) return FALSE;
    if (format != 1) {
        KeepError(kErrorInvalidParameter);
        return FALSE;
    }
    return TRUE;
}
