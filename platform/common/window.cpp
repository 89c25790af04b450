// user32 for every layer: the class registry, the creation handshake, DestroyWindow, the user-data
// slot, IsWindow, DefWindowProcA. Making, showing, sizing and freeing windows is the layer's (its
// window.cpp).
//
// Implemented: RegisterClassExA / UnregisterClassA (names compared case-insensitively; the
// built-in class "static", whose procedure is DefWindowProcA, can be neither registered again nor
// removed; each registration a fresh atom from 0xC000 up, as Win32 numbers them),
// WM_NCCREATE / WM_CREATE and their refusal (SendCreation), DestroyWindow (WM_DESTROY, then
// WM_NCDESTROY), Get/SetWindowLongPtrA for GWLP_USERDATA, IsWindow, DefWindowProcA (TRUE for
// WM_NCCREATE, WM_CLOSE destroys the window, 0 for the rest). Not implemented: class styles,
// cbClsExtra / cbWndExtra and the other window-long indexes.
#include "platform/common/window.h"

#include <strings.h>

#include <utility>
#include <vector>

#include "platform/common/errors.h"
#include "platform/common/observer.h"

namespace platform_common {
namespace {

struct ClassRegistry {
    std::vector<WindowClass> classes;  // the built-in class first
    unsigned registered = 0;
};

ClassRegistry& Registry() {
    static ClassRegistry registry = [] {
        ClassRegistry fresh;
        WindowClass builtIn;
        builtIn.name = "static";
        builtIn.info.cbSize = sizeof(WNDCLASSEXA);
        builtIn.info.lpfnWndProc = DefWindowProcA;
        fresh.classes.push_back(builtIn);
        return fresh;
    }();
    return registry;
}

WindowClass* FindRegistered(const char* name) {
    if (name == nullptr) return nullptr;
    for (WindowClass& windowClass : Registry().classes) {
        if (strcasecmp(windowClass.name.c_str(), name) == 0) return &windowClass;
    }
    return nullptr;
}

// The live window whose user-data slot is asked for, or null with the reason kept. Only that
// slot exists; other indexes are refused as Win32 refuses unknown ones.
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

const WindowClass* FindClass(const char* name) {
    const WindowClass* found = FindRegistered(name);
    if (found == nullptr) KeepError(kErrorCannotFindWndClass);
    return found;
}

void ForgetClasses() {
    auto& classes = Registry().classes;
    classes.erase(classes.begin() + 1, classes.end());
}

HDC WindowDc(HWND window) {
    return reinterpret_cast<HDC>(&Core(window).dc);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Core(window).proc(window, message, wParam, lParam);
}

HWND SendCreation(HWND window, const CreateStruct& create) {
    auto lParam = reinterpret_cast<LPARAM>(&create);
    if (!Send(window, WM_NCCREATE, 0, lParam)) {
        Send(window, WM_NCDESTROY);
        ReleaseWindow(window);
        KeepReason("the window procedure refused WM_NCCREATE");
        return nullptr;
    }
    if (Send(window, WM_CREATE, 0, lParam) == -1) {
        DestroyWindow(window);
        KeepReason("the window procedure refused WM_CREATE");
        return nullptr;
    }
    if (LiveWindow(window) == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    return window;
}

}  // namespace platform_common

using namespace platform_common;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    Observe([&] {
        if (windowClass == nullptr) return ObservedCall{"RegisterClassExA", {}, {}};
        const WNDCLASSEXA& c = *windowClass;
        return ObservedCall{"RegisterClassExA",
                            {c.cbSize, c.style, c.cbClsExtra, c.cbWndExtra, Id(c.hInstance),
                             Id(c.hIcon), Id(c.hCursor), Id(c.hbrBackground), Id(c.lpszMenuName),
                             Id(c.hIconSm), c.lpfnWndProc != nullptr},
                            c.lpszClassName != nullptr ? c.lpszClassName : ""};
    });
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
        windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        KeepError(kErrorInvalidParameter);
        return 0;
    }
    if (FindRegistered(windowClass->lpszClassName) != nullptr) {
        KeepError(kErrorClassAlreadyExists);
        return 0;
    }
    WindowClass added;
    added.name = windowClass->lpszClassName;
    added.info = *windowClass;
    added.info.lpszClassName = nullptr;
    added.info.lpszMenuName = nullptr;
    ClassRegistry& registry = Registry();
    registry.classes.push_back(added);
    // Counted rather than taken from the registry's size, so that no two live classes share one
    // after a class is removed; 0xC000-0xFFFF is Win32's range for them.
    return static_cast<ATOM>(0xC000 + registry.registered++ % 0x4000);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    Observe([&] {
        return ObservedCall{"UnregisterClassA", {Id(instance)}, className ? className : ""};
    });
    WindowClass* found = FindRegistered(className);
    auto& classes = Registry().classes;
    // The built-in class stays.
    if (found == nullptr || found == &classes.front()) {
        KeepError(kErrorClassDoesNotExist);
        return FALSE;
    }
    classes.erase(classes.begin() + (found - classes.data()));
    return TRUE;
}

BOOL WINAPI DestroyWindow(HWND window) {
    Observe([&] { return ObservedCall{"DestroyWindow", {Id(window)}, {}}; });
    HWND live = LiveWindow(window);
    if (live == nullptr || Core(live).destroying) {
        KeepError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    Core(live).destroying = true;
    Send(live, WM_DESTROY);
    Send(live, WM_NCDESTROY);
    ReleaseWindow(live);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window) {
    return LiveWindow(window) != nullptr;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    Observe([&] { return ObservedCall{"SetWindowLongPtrA", {Id(window), index, value}, {}}; });
    HWND live = UserDataWindow(window, index);
    return live != nullptr ? std::exchange(Core(live).userData, value) : 0;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
    HWND live = UserDataWindow(window, index);
    return live != nullptr ? Core(live).userData : 0;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Observe([&] {
        return ObservedCall{
            "DefWindowProcA", {Id(window), message, static_cast<int64_t>(wParam), lParam}, {}};
    });
    switch (message) {
        case WM_NCCREATE:
            return TRUE;  // go on creating the window
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        default:
            return 0;
    }
}
