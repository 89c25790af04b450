// kernel32 clock, sleep, module handle and error reporting, and user32's MessageBoxA, in a page.
//
// Implemented: GetTickCount64 / GetTickCount (the page's monotonic clock, whole milliseconds),
// Sleep (yields to the browser: at least the time asked and at least until its next frame, so
// that the frame just drawn is shown), GetModuleHandleA (null name only), GetLastError,
// FormatMessageA with FORMAT_MESSAGE_FROM_SYSTEM for the codes this layer keeps (free-text
// reasons filed under application codes, bit 29 set), MessageBoxA as a line in the page and on
// its console.
// Not implemented: FORMAT_MESSAGE_ALLOCATE_BUFFER, inserts, language choice; MessageBoxA's
// buttons (it returns IDOK at once).
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/common/cp1252.h"
#include "platform/web/web_platform.h"

namespace platform_web {
namespace {

constexpr DWORD kApplicationErrorBit = 0x20000000;
constexpr size_t kKeptReasons = 64;

// The page runs the program on one thread: no locks.
struct Errors {
    std::deque<std::pair<DWORD, std::string>> reasons;  // newest last; old ones are dropped
    DWORD nextCode = kApplicationErrorBit | 1;
    DWORD last = 0;
};

Errors& ErrorState() {
    static Errors errors;
    return errors;
}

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
    };
    for (const auto& entry : kTexts) {
        if (entry.code == code) return entry.text;
    }
    return nullptr;
}

}  // namespace

void KeepError(DWORD code) {
    ErrorState().last = code;
}

DWORD KeepReason(const std::string& reason) {
    Errors& errors = ErrorState();
    DWORD code = errors.nextCode++;
    if (errors.nextCode == 0x40000000) errors.nextCode = kApplicationErrorBit | 1;
    errors.reasons.emplace_back(code, reason.empty() ? "Unknown failure." : reason);
    if (errors.reasons.size() > kKeptReasons) errors.reasons.pop_front();
    errors.last = code;
    return code;
}

}  // namespace platform_web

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

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    // Only its address matters: the program's one module.
    static int programModule;
    if (moduleName != nullptr) {
        KeepError(kErrorModNotFound);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(&programModule);
}

DWORD WINAPI GetLastError() {
    return ErrorState().last;
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                            void*) {
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || buffer == nullptr || size == 0) {
        KeepError(kErrorInvalidParameter);
        return 0;
    }
    std::string text;
    if (const char* known = SystemText(messageId)) {
        text = known;
    } else {
        for (const auto& [code, reason] : ErrorState().reasons) {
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

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    std::string title = Cp1252ToUtf8(caption != nullptr ? caption : "Error");
    std::string message = Cp1252ToUtf8(text != nullptr ? text : "");
    plumvane_page_report((title + ": " + message).c_str());
    return 1;  // IDOK
}
