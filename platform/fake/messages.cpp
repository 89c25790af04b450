// user32 input for the tests: what a test posts goes straight into platform/common's queue, as
// the system would post it; PeekMessageA, TranslateMessage and DispatchMessageA are
// platform/common/message_queue.cpp's. There is no device to pump.
#include "platform/fake/fake.h"
#include "platform/fake/fake_platform.h"

namespace fake {

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    platform_common::Post(window, message, wParam, lParam);
}

void PostQuit() {
    Post(nullptr, WM_QUIT);
}

size_t QueuedMessages() {
    return platform_common::MessageQueue().size();
}

}  // namespace fake

// ---- What platform/common asks of the layer ----------------------------------------------------

void platform_common::PumpInput() {}
