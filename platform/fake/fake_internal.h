// State shared among the fake's own files; tests use fake.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace fake::detail {

// A handle as the number the call log keeps.
inline int64_t Id(const void* handle) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle));
}

void ResetClock();
void ResetErrors();
void ResetContexts();
// The reason the last failing call kept, for GetLastError and FormatMessageA.
void KeepError(const std::string& reason);

}  // namespace fake::detail
