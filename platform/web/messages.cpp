// user32 messages from the page, posted to the queue of platform/common/message_queue.cpp when
// PeekMessageA pumps.
//
// Messages made (by the page, library_page.js): WM_KEYDOWN / WM_KEYUP (repeats included) with
// the browser's key code, which is the Win32 virtual-key code, and in lParam the repeat count,
// the Alt context bit and the previous-state and transition bits; WM_SYSKEYDOWN / WM_SYSKEYUP
// while Alt is held, for Alt itself and for F10; WM_LBUTTONDOWN, WM_RBUTTONDOWN and
// WM_MBUTTONDOWN on the page, and WM_LBUTTONDOWN for each finger put on it; WM_KEYDOWN /
// WM_KEYUP with the space bar's code for each button of a gamepad; WM_SIZE (SIZE_RESTORED) when
// the page fits the canvas to a new screen size; WM_CLOSE when the page is closed or left.
// Not made: WM_CHAR, button releases, mouse moves, focus and paint messages.
#include "platform/web/web_platform.h"

// Moves what the page has gathered into the queue, addressed to the window.
void platform_common::PumpInput() {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    while (plumvane_page_next_input(&message, &wParam, &lParam)) {
        // Input that comes while there is no window goes nowhere.
        if (HWND window = platform_web::PageWindow()) Post(window, message, wParam, lParam);
    }
}
