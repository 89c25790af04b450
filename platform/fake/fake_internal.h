// State shared among the fake's own files; tests use fake.h.
#pragma once

#include <string>

#include "platform/win32.h"

namespace fake::detail {

void ResetClock();
void ResetSystem();
void ResetContexts();
// The reason the last failing call kept, for GetLastError and FormatMessageA.
void KeepError(const std::string& reason);

}  // namespace fake::detail
