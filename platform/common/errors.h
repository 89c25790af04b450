// Why a call of a layer failed, kept for GetLastError and FormatMessageA (errors.cpp): a layer's
// one way to fail is to return the Win32 failure value and keep the reason here.
#pragma once

#include <string>

#include "platform/win32.h"

namespace platform_common {

// Remembers a failure for GetLastError / FormatMessageA on this thread. KeepReason files free
// text (from SDL, for instance) under a fresh application error code and returns that code.
void KeepError(DWORD code);
DWORD KeepReason(const std::string& reason);
// Drops every reason kept, and the last error: for a layer started afresh (the tests' fake).
void ForgetErrors();

// Win32 error codes the layer keeps.
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorCannotFindWndClass = 1407;
constexpr DWORD kErrorClassAlreadyExists = 1410;
constexpr DWORD kErrorClassDoesNotExist = 1411;
constexpr DWORD kErrorInvalidIndex = 1413;
constexpr DWORD kErrorResourceNameNotFound = 1814;

}  // namespace platform_common
