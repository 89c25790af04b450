// kernel32 clock and sleep, and user32's MessageBoxA, in a page (the module handle and error
// reporting are platform/common/errors.cpp).
//
// Implemented: GetTickCount64 / GetTickCount (the page's monotonic clock, whole milliseconds),
// Sleep (yields to the browser: at least the time asked and at least until its next frame, so
// that the frame just drawn is shown), MessageBoxA as a line in the page and on its console.
// Not implemented: MessageBoxA's buttons (it returns IDOK at once).
#include <emscripten.h>

#include <cmath>

#include "platform/common/cp1252.h"
#include "platform/web/web_platform.h"

using namespace platform_web;

ULONGLONG WINAPI GetTickCount64() {
    return static_cast<ULONGLONG>(std::floor(emscripten_get_now()));
}

DWORD WINAPI GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

void WINAPI Sleep(DWORD milliseconds) {
    plumvane_sleep(milliseconds);
}

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    std::string title = Cp1252ToUtf8(caption != nullptr ? caption : "Error");
    std::string message = Cp1252ToUtf8(text != nullptr ? text : "");
    plumvane_page_report((title + ": " + message).c_str());
    return 1;  // IDOK
}
