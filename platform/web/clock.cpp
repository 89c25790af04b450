// kernel32 clock and sleep in a page (the module handle and error reporting are
// platform/common/errors.cpp).
//
// Implemented: GetTickCount64 / GetTickCount (the page's monotonic clock, whole milliseconds),
// Sleep (yields to the browser: at least the time asked and at least until its next frame, so
// that the frame just drawn is shown).
#include <emscripten.h>

#include <cmath>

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
