// kernel32 module handle and error reporting, for every layer: the one place where a layer keeps
// why a call failed.
//
// Implemented: GetModuleHandleA (null name only: the program itself), GetLastError,
// FormatMessageA with FORMAT_MESSAGE_FROM_SYSTEM for the codes this layer keeps (free-text
// reasons are filed under application codes, bit 29 set, as Win32 reserves for them).
// Not implemented: FORMAT_MESSAGE_ALLOCATE_BUFFER, inserts, message tables, language choice.
#include "platform/common/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/common/observer.h"

namespace platform_common {
namespace {

constexpr DWORD kApplicationErrorBit = 0x20000000;
constexpr size_t kKeptReasons = 64;

struct Errors {
    // Free-text reasons by code, newest last; old ones are dropped.
    std::deque<std::pair<DWORD, std::string>> reasons;
    DWORD nextCode = kApplicationErrorBit | 1;
};

Errors& ErrorState() {
    static Errors errors;
    return errors;
}

thread_local DWORD lastError = 0;

const char* SystemText(DWORD code) {
    static constexpr struct {
        DWORD code;
        const char* text;
    } kTexts[] = {
        {0, "No error."},
        {kErrorInvalidHandle, "The handle is not valid."},
        {kErrorInvalidParameter, "A parameter is not valid."},
        {kErrorModNotFound, "No module of that name is loaded."},
        {kErrorInvalidWindowHandle, "The window handle is not valid."},
        {kErrorCannotFindWndClass, "No window class of that name is registered."},
        {kErrorClassAlreadyExists, "A window class of that name is already registered."},
        {kErrorClassDoesNotExist, "No window class of that name is registered."},
        {kErrorInvalidIndex, "The index is not valid."},
        {kErrorResourceNameNotFound, "The module has no resource of that name."},
    };
    for (const auto& entry : kTexts) {
        if (entry.code == code) return entry.text;
    }
    return nullptr;
}

}  // namespace

void KeepError(DWORD code) {
    lastError = code;
}

DWORD KeepReason(const std::string& reason) {
    Errors& errors = ErrorState();
    DWORD code = errors.nextCode++;
    // Wrapping back to 1 keeps every code inside the application range.
    if (errors.nextCode == 0x40000000) errors.nextCode = kApplicationErrorBit | 1;
    errors.reasons.emplace_back(code, reason.empty() ? "Unknown failure." : reason);
    if (errors.reasons.size() > kKeptReasons) errors.reasons.pop_front();
    lastError = code;
    return code;
}

void ForgetErrors() {
    ErrorState() = Errors{};
    lastError = 0;
}

}  // namespace platform_common

using namespace platform_common;

namespace {

// Only its address matters: the program's one module.
struct ProgramModule {
} programModule;

}  // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName != nullptr) {
        KeepError(kErrorModNotFound);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(&programModule);
}

DWORD WINAPI GetLastError() {
    return lastError;
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD languageId, LPSTR buffer,
                            DWORD size, void*) {
    Observe([&] {
        return ObservedCall{"FormatMessageA", {flags, messageId, languageId, size}, {}};
    });
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || buffer == nullptr || size == 0) {
        KeepError(kErrorInvalidParameter);
        return 0;
    }
    std::string text;
    if (const char* known = SystemText(messageId)) {
        text = known;
    } else {
        Errors& errors = ErrorState();
        for (const auto& [code, reason] : errors.reasons) {
            if (code == messageId) text = reason;
        }
    }
    if (text.empty()) {
        KeepError(kErrorInvalidParameter);
        return 0;
    }
    size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return static_cast<DWORD>(length);
}
