// user32 messages for the tests: a queue the test fills (fake::Post), taken by PeekMessageA and
// handed to the window's procedure by DispatchMessageA. Every call is logged with its arguments.
#include <deque>

#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

namespace fake {

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    detail::Queue().push_back(msg);
}

void PostQuit() {
    Post(nullptr, WM_QUIT);
}

size_t QueuedMessages() {
    return detail::Queue().size();
}

namespace detail {

std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

}  // namespace detail
}  // namespace fake

using fake::detail::Id;

BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
    fake::Record({"PeekMessageA", {Id(window), filterMin, filterMax, removeMsg}, {}, {}});
    auto& queue = fake::detail::Queue();
    if (queue.empty()) return FALSE;
    *msg = queue.front();
    if (removeMsg & PM_REMOVE) queue.pop_front();
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    fake::Record({"TranslateMessage", {msg->message}, {}, {}});
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    fake::Record({"DispatchMessageA", {Id(msg->hwnd), msg->message}, {}, {}});
    if (!IsWindow(msg->hwnd)) return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
