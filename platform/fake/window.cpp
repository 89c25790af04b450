// user32 windows for the tests: windows that are only records, the client and screen sizes a test
// sets, the caption, icons and cursors. The class registry, the creation messages,
// DestroyWindow, the user-data slot, IsWindow and DefWindowProcA are platform/common/window.cpp's.
//
// Implemented: CreateWindowExA (the creation messages; no visibility, size or position is kept),
// ShowWindow and BringWindowToTop (nothing to show), GetClientRect (the size a test sets, the same
// for every window), GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN), SetWindowTextA (logged: the
// captions), LoadIconA (the test program has no icon resources), LoadCursorA (a handle that is
// never dereferenced). Every call is logged with its arguments.
#include <memory>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/fake/fake_platform.h"

namespace platform_fake {
namespace {

struct Windows {
    // Every window made since the last Reset, the destroyed ones too.
    std::vector<std::unique_ptr<HWND__>> windows;
    int screenWidth = 1920, screenHeight = 1080;
    int clientWidth = 884, clientHeight = 481;
    bool failRegistration = false;
    std::string failWindow;
};

Windows& State() {
    static Windows windows;
    return windows;
}

std::string Text(LPCSTR text) {
    return text != nullptr ? text : "";
}

}  // namespace

void ResetWindows() {
    State() = Windows{};
}

// Another class of that name is registered first, as another part of the program could have done:
// the game's own registration then fails as Win32's would.
void BeforeRegistration(const std::string& className) {
    if (!State().failRegistration) return;
    WNDCLASSEXA taken{};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcA;
    taken.lpszClassName = className.c_str();
    RegisterClassExA(&taken);
}

}  // namespace platform_fake

namespace fake {

using platform_fake::State;

void SetScreenSize(int width, int height) {
    State().screenWidth = width;
    State().screenHeight = height;
}

void SetClientSize(int width, int height) {
    State().clientWidth = width;
    State().clientHeight = height;
}

void FailClassRegistration(bool fail) {
    State().failRegistration = fail;
}

void FailWindowCreation(const std::string& reason) {
    State().failWindow = reason;
}

HWND LastWindow() {
    return State().windows.empty() ? nullptr : State().windows.back().get();
}

std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (const Call& call : CallsNamed("SetWindowTextA")) captions.push_back(call.Text);
    return captions;
}

}  // namespace fake

// ---- What platform/common asks of the layer ----------------------------------------------------

namespace platform_common {

HWND LiveWindow(HWND window) {
    if (window == nullptr) return nullptr;
    for (const auto& made : platform_fake::State().windows) {
        if (made.get() == window) return made->alive ? window : nullptr;
    }
    return nullptr;
}

HWND LiveWindowByDc(HDC dc) {
    if (dc == nullptr) return nullptr;
    for (const auto& made : platform_fake::State().windows) {
        if (made->alive && WindowDc(made.get()) == dc) return made.get();
    }
    return nullptr;
}

WindowCore& Core(HWND window) {
    return *window;
}

// The record stays, dead, so that its handle is not handed out again.
void ReleaseWindow(HWND window) {
    std::erase_if(MessageQueue(), [&](const MSG& msg) { return msg.hwnd == window; });
    window->alive = false;
}

}  // namespace platform_common

using namespace platform_fake;

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
    // A resource named by number (below 0x10000) is no string to log.
    const bool numbered = reinterpret_cast<uintptr_t>(iconName) <= 0xFFFF;
    Observe([&] { return ObservedCall{"LoadIconA", {Id(instance)}, numbered ? "" : iconName}; });
    KeepError(kErrorResourceNameNotFound);
    return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    Observe([&] { return ObservedCall{"LoadCursorA", {Id(instance), Id(cursorName)}, {}}; });
    return reinterpret_cast<HCURSOR>(static_cast<intptr_t>(0x10003));
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    Observe([&] {
        return ObservedCall{
            "CreateWindowExA",
            {exStyle, style, x, y, width, height, Id(parent), Id(menu), Id(instance), Id(param)},
            Text(className) + "|" + Text(windowName)};
    });
    Windows& state = State();
    if (!state.failWindow.empty()) {
        KeepReason(state.failWindow);
        state.failWindow.clear();
        return nullptr;
    }
    const WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) return nullptr;
    state.windows.push_back(std::make_unique<HWND__>());
    HWND window = state.windows.back().get();
    window->proc = windowClass->info.lpfnWndProc;
    window->dc.window = window;
    CreateStruct create{param, instance, menu,        parent,     height,    width,
                        y,     x,        LONG(style), windowName, className, exStyle};
    return SendCreation(window, create);
}

BOOL WINAPI ShowWindow(HWND window, int command) {
    Observe([&] { return ObservedCall{"ShowWindow", {Id(window), command}, {}}; });
    if (LiveWindow(window) == nullptr) KeepError(kErrorInvalidWindowHandle);
    return FALSE;  // it was not visible before: nothing ever is
}

BOOL WINAPI BringWindowToTop(HWND window) {
    Observe([&] { return ObservedCall{"BringWindowToTop", {Id(window)}, {}}; });
    if (LiveWindow(window) != nullptr) return TRUE;
    KeepError(kErrorInvalidWindowHandle);
    return FALSE;
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    if (rect == nullptr) {
        KeepError(kErrorInvalidParameter);
        return FALSE;
    }
    *rect = RECT{};
    if (LiveWindow(window) == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    rect->right = State().clientWidth;
    rect->bottom = State().clientHeight;
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    Observe([&] { return ObservedCall{"GetSystemMetrics", {index}, {}}; });
    if (index == SM_CXSCREEN) return State().screenWidth;
    if (index == SM_CYSCREEN) return State().screenHeight;
    return 0;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    Observe([&] { return ObservedCall{"SetWindowTextA", {Id(window)}, Text(text)}; });
    if (LiveWindow(window) != nullptr) return TRUE;
    KeepError(kErrorInvalidWindowHandle);
    return FALSE;
}
