// user32 windows on the page's canvas: making and freeing the window, showing and raising,
// client and screen size, the caption, icons and cursors. The class registry, the creation
// messages, DestroyWindow, the user-data slot, IsWindow and DefWindowProcA are
// platform/common/window.cpp's.
//
// Implemented: LoadIconA (a page has no icon resources: always null), LoadCursorA (the arrow),
// CreateWindowExA (one window, the canvas), GetClientRect (the canvas's drawing buffer, which the
// page fits to the screen at its pixel ratio), GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN: the
// page's viewport), SetWindowTextA (the page title).
// Ignored: styles (the canvas has no frame), the size and position asked for (the page fits the
// canvas to the screen and centres it, as a maximised window), ShowWindow and BringWindowToTop (the
// canvas is always shown), parent windows, menus, cursors.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/common/cp1252.h"
#include "platform/web/web_platform.h"

namespace platform_web {
namespace {

// user32's state: the page's one window.
struct WindowSystem {
    std::unique_ptr<HWND__> window;
};

WindowSystem& Windows() {
    static WindowSystem system;
    return system;
}

}  // namespace

HWND PageWindow() {
    return Windows().window.get();
}

}  // namespace platform_web

// ---- What platform/common asks of the layer ----------------------------------------------------

namespace platform_common {

// The page has one canvas: its window is the only live one.
HWND LiveWindow(HWND window) {
    HWND live = platform_web::PageWindow();
    return window != nullptr && window == live ? live : nullptr;
}

HWND LiveWindowByDc(HDC dc) {
    HWND live = platform_web::PageWindow();
    return live != nullptr && dc == WindowDc(live) ? live : nullptr;
}

WindowCore& Core(HWND window) {
    return *window;
}

// The canvas keeps its last picture.
void ReleaseWindow(HWND) {
    platform_web::Windows().window.reset();
}

}  // namespace platform_common

using namespace platform_web;

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) {
    return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    // Only the system's arrow; its handle is never dereferenced.
    if (instance != nullptr || cursorName != IDC_ARROW) {
        KeepError(kErrorResourceNameNotFound);
        return nullptr;
    }
    static int arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    const WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) return nullptr;
    WNDPROC proc = windowClass->info.lpfnWndProc;
    WindowSystem& system = Windows();
    if (system.window != nullptr) {
        KeepReason("the page has one canvas, and a window already stands for it");
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        KeepError(kErrorInvalidParameter);
        return nullptr;
    }
    if (!plumvane_page_open()) {
        KeepReason("the page has no canvas to draw in");
        return nullptr;
    }
    system.window = std::make_unique<HWND__>();
    HWND window = system.window.get();
    window->proc = proc;
    window->dc.window = window;
    plumvane_page_title(Cp1252ToUtf8(windowName).c_str());

    CreateStruct create{param, instance, menu,        parent,     height,    width,
                        y,     x,        LONG(style), windowName, className, exStyle};
    return SendCreation(window, create);
}

BOOL WINAPI ShowWindow(HWND window, int) {
    // Returns whether the window was visible before: the canvas always is.
    return LiveWindow(window) != nullptr;
}

BOOL WINAPI BringWindowToTop(HWND window) {
    if (LiveWindow(window) != nullptr) return TRUE;
    KeepError(kErrorInvalidWindowHandle);
    return FALSE;
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    HWND live = LiveWindow(window);
    if (live == nullptr || rect == nullptr) {
        KeepError(live == nullptr ? kErrorInvalidWindowHandle : kErrorInvalidParameter);
        return FALSE;
    }
    *rect = {0, 0, plumvane_page_client_width(), plumvane_page_client_height()};
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return plumvane_page_width();
        case SM_CYSCREEN:
            return plumvane_page_height();
        default:
            return 0;
    }
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    if (LiveWindow(window) == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    plumvane_page_title(Cp1252ToUtf8(text).c_str());
    return TRUE;
}
