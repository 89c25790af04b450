// user32 messages from the page: PeekMessageA, TranslateMessage, DispatchMessageA.
//
// Messages made (by the page, library_page.js): WM_KEYDOWN / WM_KEYUP (repeats included) with
// the browser's key code, which is the Win32 virtual-key code, and in lParam the repeat count,
// the Alt context bit and the previous-state and transition bits; WM_SYSKEYDOWN / WM_SYSKEYUP
// while Alt is held, for Alt itself and for F10; WM_LBUTTONDOWN, WM_RBUTTONDOWN and
// WM_MBUTTONDOWN on the canvas, and WM_LBUTTONDOWN for each finger put on it; WM_CLOSE when the
// page is closed or left.
// Not made: WM_CHAR, WM_SIZE (the canvas keeps its size), button releases, mouse moves, focus
// and paint messages. PeekMessageA never blocks; its window filter takes 0 (all), the window,
// or -1 (thread messages only); WM_QUIT passes every filter.
#include <deque>

#include "platform/web/web_platform.h"

namespace platform_web {
namespace {

std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

// Moves what the page has gathered into the queue, addressed to the window.
void PumpInput() {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    while (plumvane_page_next_input(&message, &wParam, &lParam)) {
        // Input that comes while there is no window goes nowhere.
        if (HWND window = PageWindow()) Post(window, message, wParam, lParam);
    }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (msg.message == WM_QUIT) return true;
    if (window == reinterpret_cast<HWND>(-1)) {
        if (msg.hwnd != nullptr) return false;
    } else if (window != nullptr && msg.hwnd != window) {
        return false;
    }
    return (filterMin == 0 && filterMax == 0) ||
           (msg.message >= filterMin && msg.message <= filterMax);
}

}  // namespace

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    Queue().push_back(msg);
}

}  // namespace platform_web

using namespace platform_web;

BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (msg == nullptr) {
        KeepError(kErrorInvalidParameter);
        return FALSE;
    }
    PumpInput();
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if (removeMsg & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG*) {
    // The game reads key codes, never characters: no WM_CHAR is made.
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    // Thread messages have no procedure to go to.
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    HWND window = LiveWindow(msg->hwnd);
    if (window == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return 0;
    }
    return Send(window, msg->message, msg->wParam, msg->lParam);
}
