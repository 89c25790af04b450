// State shared among the fake's own files; tests use fake.h.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/win32.h"

// A window is only a record (window.cpp); messages.cpp calls its procedure.
struct HWND__ {
    std::string className;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    bool alive = true;
};

namespace fake::detail {

// A handle as the number the call log keeps.
inline int64_t Id(const void* handle) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle));
}

// The message queue (messages.cpp): posted by the test, taken by PeekMessageA.
std::deque<MSG>& Queue();

void ResetClock();
void ResetErrors();
void ResetContexts();
// The reason the last failing call kept, for GetLastError and FormatMessageA.
void KeepError(const std::string& reason);

}  // namespace fake::detail
