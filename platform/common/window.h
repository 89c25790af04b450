// The user32 window pieces every layer shares (window.cpp): the class registry, the
// creation handshake, DestroyWindow, the user-data slot, IsWindow and DefWindowProcA. Each
// layer's window.cpp makes and frees its windows (HWND__) and supplies them through the functions
// declared under "Supplied by each layer".
#pragma once

#include <string>

#include "platform/win32.h"

namespace platform_common {

// What every layer's window holds; the layer's HWND__ derives from it.
struct WindowCore {
    // The window's device context. Each window owns exactly one (as with CS_OWNDC); an HDC from
    // GetDC points at it, and it is valid only while its window lives.
    struct Dc {
        HWND__* window = nullptr;
    };
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    Dc dc;
    // Set by DestroyWindow: a second DestroyWindow from within WM_DESTROY fails.
    bool destroying = false;
};

// ---- Supplied by each layer ---------------------------------------------------------------------

// The live window for a handle, or null: a destroyed window's (or any other) pointer is never
// followed.
HWND LiveWindow(HWND window);
// The live window whose DC (from GetDC) this is, or null.
HWND LiveWindowByDc(HDC dc);
// The window's WindowCore (its HWND__ seen as the base).
WindowCore& Core(HWND window);
// Frees a live window and what the layer holds for it, sending nothing (its procedure has had
// WM_NCDESTROY); afterwards the handle is not live.
void ReleaseWindow(HWND window);

// ---- For the layer ------------------------------------------------------------------------------

// Unregisters every class but the built-in one: for a layer started afresh (the tests' fake).
void ForgetClasses();
// A live window's own DC.
HDC WindowDc(HWND window);
// Calls the window's procedure directly, as Win32's SendMessage does within one thread.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

struct WindowClass {
    std::string name;
    WNDCLASSEXA info{};  // without its strings: the caller's need not outlive the call
};

// The class registered under the name (compared case-insensitively), the built-in class "static"
// among them; null where there is none, with the reason kept.
const WindowClass* FindClass(const char* name);

// The layout Win32 hands to WM_NCCREATE and WM_CREATE in lParam; its first member is the
// caller's creation parameter, which is what window procedures read from it.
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

// The end of every layer's CreateWindowExA, once it has made the window (live, not yet shown):
// sends WM_NCCREATE and WM_CREATE with the CREATESTRUCT, as Win32 does. A procedure that answers
// FALSE to WM_NCCREATE gets WM_NCDESTROY, one that answers -1 to WM_CREATE WM_DESTROY and
// WM_NCDESTROY; either way the window is freed and the reason kept. Returns the window, or null
// when it was refused or destroyed meanwhile.
HWND SendCreation(HWND window, const CreateStruct& create);

}  // namespace platform_common
