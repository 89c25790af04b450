// user32 windows on the page's canvas: the class registry, window creation and destruction, the
// user-data slot, DefWindowProcA, showing and raising, client and screen size, the caption.
//
// Implemented: RegisterClassExA / UnregisterClassA (names compared case-insensitively, the
// built-in class "static" whose procedure is DefWindowProcA), LoadIconA (a page has no icon
// resources: always null), LoadCursorA (the arrow), CreateWindowExA (one window, the canvas,
// sized to the client size asked for; WM_NCCREATE and WM_CREATE sent with a CREATESTRUCTA,
// failure on FALSE / -1 from them), DestroyWindow, IsWindow, Get/SetWindowLongPtrA for
// GWLP_USERDATA, DefWindowProcA (TRUE for WM_NCCREATE, WM_CLOSE destroys the window, 0 for the
// rest), GetClientRect (the canvas's drawing buffer), GetSystemMetrics(SM_CXSCREEN /
// SM_CYSCREEN: the page's viewport), SetWindowTextA (the page title).
// Ignored: styles (the canvas has no frame: the outer size is the client size), position
// (the page centres the canvas), ShowWindow and BringWindowToTop (the canvas is always shown),
// parent windows, menus, class styles, cursors.
#include <strings.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/common/cp1252.h"
#include "platform/web/web_platform.h"

namespace platform_web {
namespace {

// The layout Win32 hands to WM_NCCREATE and WM_CREATE in lParam.
struct CreateStruct {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct WindowClass {
    std::string name;
    WNDPROC proc = nullptr;
};

// user32's state: the class registry and the page's one window.
struct WindowSystem {
    std::vector<WindowClass> classes;
    std::unique_ptr<HWND__> window;
};

WindowSystem& Windows() {
    static WindowSystem system;
    return system;
}

WindowClass* FindClass(const char* name) {
    if (name == nullptr) return nullptr;
    for (WindowClass& windowClass : Windows().classes) {
        if (strcasecmp(windowClass.name.c_str(), name) == 0) return &windowClass;
    }
    return nullptr;
}

// Only the user-data slot exists; the rest are refused as Win32 refuses unknown indexes.
HWND UserDataWindow(HWND window, int index) {
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    if (index != GWLP_USERDATA) {
        KeepError(kErrorInvalidIndex);
        return nullptr;
    }
    return live;
}

}  // namespace

HWND LiveWindow(HWND window) {
    HWND live = Windows().window.get();
    return window != nullptr && window == live ? live : nullptr;
}

HWND LiveWindowByDc(HDC dc) {
    HWND live = Windows().window.get();
    return live != nullptr && dc == reinterpret_cast<HDC>(&live->dc) ? live : nullptr;
}

HWND PageWindow() {
    return Windows().window.get();
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window->proc(window, message, wParam, lParam);
}

}  // namespace platform_web

using namespace platform_web;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
        windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        KeepError(kErrorInvalidParameter);
        return 0;
    }
    if (FindClass(windowClass->lpszClassName) != nullptr ||
        strcasecmp(windowClass->lpszClassName, "static") == 0) {
        KeepError(kErrorClassAlreadyExists);
        return 0;
    }
    auto& classes = Windows().classes;
    classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc});
    // Atoms of registered classes start at 0xC000, as Win32's do.
    return static_cast<ATOM>(0xC000 + classes.size() - 1);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
    WindowClass* found = FindClass(className);
    if (found == nullptr) {
        KeepError(kErrorClassDoesNotExist);
        return FALSE;
    }
    auto& classes = Windows().classes;
    classes.erase(classes.begin() + (found - classes.data()));
    return TRUE;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) {
    return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    // Only the system's arrow; its handle is never dereferenced.
    if (instance != nullptr || cursorName != IDC_ARROW) return nullptr;
    static int arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    WNDPROC proc = DefWindowProcA;
    if (className == nullptr || strcasecmp(className, "static") != 0) {
        WindowClass* found = FindClass(className);
        if (found == nullptr) {
            KeepError(kErrorCannotFindWndClass);
            return nullptr;
        }
        proc = found->proc;
    }
    WindowSystem& system = Windows();
    if (system.window != nullptr) {
        KeepReason("the page has one canvas, and a window already stands for it");
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        KeepError(kErrorInvalidParameter);
        return nullptr;
    }
    if (!plumvane_page_open(width, height)) {
        KeepReason("the page has no canvas to draw in");
        return nullptr;
    }
    system.window = std::make_unique<HWND__>();
    HWND window = system.window.get();
    window->proc = proc;
    window->dc.window = window;
    window->width = width;
    window->height = height;
    plumvane_page_title(Cp1252ToUtf8(windowName).c_str());

    CreateStruct create{param, instance, menu,        parent,     height,    width,
                        y,     x,        LONG(style), windowName, className, exStyle};
    auto lParam = reinterpret_cast<LPARAM>(&create);
    if (!Send(window, WM_NCCREATE, 0, lParam) || Send(window, WM_CREATE, 0, lParam) == -1) {
        DestroyWindow(window);
        KeepReason("the window's procedure refused its creation");
        return nullptr;
    }
    return window;
}

BOOL WINAPI DestroyWindow(HWND window) {
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    Send(live, WM_DESTROY);
    Send(live, WM_NCDESTROY);
    // The canvas keeps its last picture.
    Windows().window.reset();
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window) {
    return LiveWindow(window) != nullptr;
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

LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    HWND live = UserDataWindow(window, index);
    return live != nullptr ? std::exchange(live->userData, value) : 0;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
    HWND live = UserDataWindow(window, index);
    return live != nullptr ? live->userData : 0;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        default:
            return 0;
    }
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    HWND live = LiveWindow(window);
    if (live == nullptr || rect == nullptr) {
        KeepError(live == nullptr ? kErrorInvalidWindowHandle : kErrorInvalidParameter);
        return FALSE;
    }
    *rect = {0, 0, live->width, live->height};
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
