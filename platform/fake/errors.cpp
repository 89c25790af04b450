// kernel32 module handle, and the errors kept for GetLastError and FormatMessageA, for the tests.
#include <cstring>

#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

namespace fake {
namespace {

// Keeps the latest failure as one code and one reason: KeepError writes both, GetLastError hands
// out the code, and FormatMessageA gives the reason only to a caller that passes that code back.
struct Errors {
    DWORD lastError = 0;
    std::string reason;
};

Errors& State() {
    static Errors errors;
    return errors;
}

}  // namespace

namespace detail {

void KeepError(const std::string& reason) {
    State().lastError = 0x20000001;
    State().reason = reason;
}

void ResetErrors() {
    State() = Errors{};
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
    // A size of 0 has to leave here, since size - 1 below would wrap round and let the whole
    // reason be copied.
    if (messageId != state.lastError || state.reason.empty() || size == 0) return 0;
    // One byte is held back for the terminator, which the returned length leaves out: "denied"
    // with a size of 4 gives "den" and 3.
    DWORD length = static_cast<DWORD>(std::min<size_t>(state.reason.size(), size - 1));
    std::memcpy(buffer, state.reason.data(), length);
    buffer[length] = 0;
    return length;
}
