// kernel32 module handle and error reporting, and user32's MessageBoxA, on SDL2.
//
// Implemented: GetModuleHandleA (null name only: the program itself), GetLastError,
// FormatMessageA with FORMAT_MESSAGE_FROM_SYSTEM for the codes this layer keeps (free-text
// reasons from SDL are filed under application codes, bit 29 set, as Win32 reserves for them),
// MessageBoxA as an SDL message box with the error, warning or information icon.
// Not implemented: FORMAT_MESSAGE_ALLOCATE_BUFFER, inserts, message tables, language choice;
// MessageBoxA's button sets (there is only OK, and it always returns IDOK).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/cp1252.h"
#include "platform/linux/linux_platform.h"

namespace platform_linux {
namespace {

constexpr DWORD kApplicationErrorBit = 0x20000000;
constexpr size_t kKeptReasons = 64;

struct Errors {
    std::mutex lock;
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
    std::lock_guard<std::mutex> guard(errors.lock);
    DWORD code = errors.nextCode++;
    // Wrapping back to 1 keeps every code inside the application range.
    if (errors.nextCode == 0x40000000) errors.nextCode = kApplicationErrorBit | 1;
    errors.reasons.emplace_back(code, reason.empty() ? "Unknown failure." : reason);
    if (errors.reasons.size() > kKeptReasons) errors.reasons.pop_front();
    lastError = code;
    return code;
}

}  // namespace platform_linux

using namespace platform_linux;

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
        Errors& errors = ErrorState();
        std::lock_guard<std::mutex> guard(errors.lock);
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

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string message = Cp1252ToUtf8(text != nullptr ? text : "");
    std::string title = Cp1252ToUtf8(caption != nullptr ? caption : "Error");
    Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
    switch (type & 0xF0) {
        case MB_ICONERROR:
            icon = SDL_MESSAGEBOX_ERROR;
            break;
        case 0x30:  // MB_ICONWARNING
            icon = SDL_MESSAGEBOX_WARNING;
            break;
        default:
            break;
    }
    HWND parent = LiveWindow(owner);
    // SDL needs no video subsystem for this; with no display it fails at once and the text
    // goes to the terminal instead.
    if (SDL_ShowSimpleMessageBox(icon, title.c_str(), message.c_str(),
                                 parent != nullptr ? parent->sdl : nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
        std::fflush(stderr);
    }
    return 1;  // IDOK
}
