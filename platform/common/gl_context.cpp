// gdi32 window DCs and pixel formats, for the Linux and the browser layers alike: GetDC,
// ReleaseDC, ChoosePixelFormat, SetPixelFormat.
//
// A window's DC is its own (CS_OWNDC behaviour for every class) and stays valid until the
// window is destroyed. Each layer fixes the surface's format when it makes the window (what the
// game asks for), so ChoosePixelFormat always offers format 1 and SetPixelFormat accepts only
// it; the descriptor's fields are not matched.
// Not implemented: GetDC(0) for the screen, several formats, layer planes.
#include "platform/common/gl_context.h"

#include "platform/common/errors.h"
#include "platform/common/window.h"

namespace platform_common {

HWND WindowOfDc(HDC dc) {
    HWND window = LiveWindowByDc(dc);
    if (window == nullptr) KeepError(kErrorInvalidHandle);
    return window;
}

}  // namespace platform_common

using namespace platform_common;

HDC WINAPI GetDC(HWND window) {
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    return WindowDc(live);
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
