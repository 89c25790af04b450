// user32 windows for the tests: a class registry with the built-in "static" class, windows that
// are only records (procedure, user-data slot, alive), the client and screen sizes, and the
// caption. Every call is logged with its arguments; the messages are messages.cpp's.
#include <map>
#include <memory>

#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

namespace fake {
namespace {

struct Windows {
    std::map<std::string, WNDCLASSEXA> classes;
    std::vector<std::unique_ptr<HWND__>> windows;  // kept after destruction: handles stay unique
    int screenWidth = 1920, screenHeight = 1080;
    int clientWidth = 884, clientHeight = 481;
    bool failRegistration = false;
    std::string failWindow;
};

Windows& State() {
    static Windows windows;
    return windows;
}

}  // namespace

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

namespace detail {

void ResetWindows() {
    State() = Windows{};
}

}  // namespace detail
}  // namespace fake

using fake::detail::Id;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    auto& state = fake::State();
    std::string name = windowClass->lpszClassName ? windowClass->lpszClassName : "";
    fake::Record(
        {"RegisterClassExA",
         {windowClass->cbSize, windowClass->style, windowClass->cbClsExtra, windowClass->cbWndExtra,
          Id(windowClass->hInstance), Id(windowClass->hIcon), Id(windowClass->hCursor),
          Id(windowClass->hbrBackground), Id(windowClass->lpszMenuName), Id(windowClass->hIconSm),
          windowClass->lpfnWndProc != nullptr},
         {},
         name});
    if (state.failRegistration || name == "static" || state.classes.count(name)) return 0;
    state.classes[name] = *windowClass;
    return static_cast<ATOM>(0xC000 + state.classes.size());
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    fake::Record({"UnregisterClassA", {Id(instance)}, {}, className});
    return fake::State().classes.erase(className) ? TRUE : FALSE;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
    fake::Record({"LoadIconA", {Id(instance)}, {}, iconName});
    return nullptr;  // the test program has no icon resource
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    fake::Record({"LoadCursorA", {Id(instance), Id(cursorName)}, {}, {}});
    return reinterpret_cast<HCURSOR>(static_cast<intptr_t>(0x10003));
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    auto& state = fake::State();
    fake::Record(
        {"CreateWindowExA",
         {exStyle, style, x, y, width, height, Id(parent), Id(menu), Id(instance), Id(param)},
         {},
         std::string(className) + "|" + windowName});
    if (!state.failWindow.empty()) {
        fake::detail::KeepError(state.failWindow);
        state.failWindow.clear();
        return nullptr;
    }
    WNDPROC proc = DefWindowProcA;
    auto found = state.classes.find(className);
    if (found != state.classes.end()) {
        proc = found->second.lpfnWndProc;
    } else if (std::string(className) != "static") {
        fake::detail::KeepError("Cannot find window class.");
        return nullptr;
    }
    state.windows.push_back(std::make_unique<HWND__>());
    HWND window = state.windows.back().get();
    window->className = className;
    window->proc = proc;
    proc(window, WM_NCCREATE, 0, 0);
    proc(window, WM_CREATE, 0, 0);
    return window;
}

BOOL WINAPI IsWindow(HWND window) {
    return window != nullptr && window->alive;
}

BOOL WINAPI DestroyWindow(HWND window) {
    fake::Record({"DestroyWindow", {Id(window)}, {}, {}});
    if (!IsWindow(window)) return FALSE;
    window->proc(window, WM_DESTROY, 0, 0);
    window->proc(window, WM_NCDESTROY, 0, 0);
    window->alive = false;
    auto& queue = fake::detail::Queue();
    std::erase_if(queue, [&](const MSG& msg) { return msg.hwnd == window; });
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND window, int command) {
    fake::Record({"ShowWindow", {Id(window), command}, {}, {}});
    return FALSE;
}

BOOL WINAPI BringWindowToTop(HWND window) {
    fake::Record({"BringWindowToTop", {Id(window)}, {}, {}});
    return IsWindow(window);
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    fake::Record({"SetWindowLongPtrA", {Id(window), index, value}, {}, {}});
    if (!IsWindow(window) || index != GWLP_USERDATA) return 0;
    LONG_PTR old = window->userData;
    window->userData = value;
    return old;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
    if (!IsWindow(window) || index != GWLP_USERDATA) return 0;
    return window->userData;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    fake::Record(
        {"DefWindowProcA", {Id(window), message, static_cast<int64_t>(wParam), lParam}, {}, {}});
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    *rect = RECT{};
    if (!IsWindow(window)) return FALSE;
    rect->right = fake::State().clientWidth;
    rect->bottom = fake::State().clientHeight;
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    fake::Record({"GetSystemMetrics", {index}, {}, {}});
    if (index == SM_CXSCREEN) return fake::State().screenWidth;
    if (index == SM_CYSCREEN) return fake::State().screenHeight;
    return 0;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    fake::Record({"SetWindowTextA", {Id(window)}, {}, text});
    return IsWindow(window);
}
