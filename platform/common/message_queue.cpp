// user32's message queue, for every layer (Linux, the page, the tests' fake): PeekMessageA,
// TranslateMessage, DispatchMessageA. Which messages are made is the layer's (its messages.cpp).
//
// Implemented: PeekMessageA never blocks; its window filter takes 0 (all), a window, or -1
// (thread messages only); a message range of 0, 0 takes every message; WM_QUIT passes every
// filter, as in Win32. DispatchMessageA sends to the window's procedure; thread messages go
// nowhere.
// Not implemented: WM_CHAR (TranslateMessage posts nothing and returns FALSE), GetMessage,
// PM_NOYIELD and the PM_QS_ flags.
#include "platform/common/message_queue.h"

#include "platform/common/errors.h"
#include "platform/common/observer.h"
#include "platform/common/window.h"

namespace platform_common {
namespace {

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

std::deque<MSG>& MessageQueue() {
    static std::deque<MSG> queue;
    return queue;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    MessageQueue().push_back(msg);
}

}  // namespace platform_common

using namespace platform_common;

BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
    Observe([&] {
        return ObservedCall{"PeekMessageA", {Id(window), filterMin, filterMax, removeMsg}, {}};
    });
    if (msg == nullptr) {
        KeepError(kErrorInvalidParameter);
        return FALSE;
    }
    PumpInput();
    auto& queue = MessageQueue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if (removeMsg & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    Observe([&] {
        return ObservedCall{"TranslateMessage", {msg != nullptr ? msg->message : 0}, {}};
    });
    // The game reads key codes, never characters: no WM_CHAR is made.
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    Observe([&] {
        if (msg == nullptr) return ObservedCall{"DispatchMessageA", {}, {}};
        return ObservedCall{"DispatchMessageA", {Id(msg->hwnd), msg->message}, {}};
    });
    // Thread messages have no procedure to go to.
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    HWND window = LiveWindow(msg->hwnd);
    if (window == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return 0;
    }
    return Send(window, msg->message, msg->wParam, msg->lParam);
}
