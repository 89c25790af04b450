// kernel32 module and error text, and the message box, for the tests.
#include <cstring>

#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

namespace fake {
namespace {

// Keeps one shared error code and reason: KeepError stores both, GetLastError returns the code
// without clearing it, and FormatMessageA turns that code back into the text. A later KeepError
// overwrites the pair, and ResetSystem empties it.
struct System {
    DWORD lastError = 0;
    std::string reason;
};

System& State() {
    static System system;
    return system;
}

}  // namespace

namespace detail {

void KeepError(const std::string& reason) {
    State().lastError = 0x20000001;
    State().reason = reason;
}

void ResetSystem() {
    State() = System{};
    ResetContexts();
}

}  // namespace detail
}  // namespace fake

HMODULE WINAPI GetModuleHandleA(LPCSTR) {
    return reinterpret_cast<HMODULE>(static_cast<intptr_t>(0x400000));
}

DWORD WINAPI GetLastError() {
    return fake::State().lastError;
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                            LPSTR buffer, DWORD size, void* arguments) {
    fake::Record(
        {"FormatMessageA", {flags, static_cast<int64_t>(messageId), languageId, size}, {}, {}});
    (void)source;
    (void)arguments;
    const auto& state = fake::State();
    // Only the latest kept code has a text; the size check also keeps size - 1 below from wrapping
    // round.
    if (messageId != state.lastError || state.reason.empty() || size == 0) return 0;
    // One byte is left for the terminator: a 10-character reason with size 8 copies 7 characters,
    // puts the zero at buffer[7] and returns 7.
    DWORD length = static_cast<DWORD>(std::min<size_t>(state.reason.size(), size - 1));
    std::memcpy(buffer, state.reason.data(), length);
    buffer[length] = 0;
    return length;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    fake::Record(
        {"MessageBoxA", {fake::detail::Id(owner), type}, {}, std::string(caption) + "|" + text});
    return 1;
}
