// kernel32 clock for the tests: a tick counter that only moves when a test sets it or the game
// sleeps.
#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

namespace fake {
namespace {

struct Clock {
    uint64_t ticks = 0;
    std::function<void(DWORD)> onSleep;
};

Clock& State() {
    static Clock clock;
    return clock;
}

}  // namespace

void SetTicks(uint64_t milliseconds) {
    State().ticks = milliseconds;
}

uint64_t Ticks() {
    return State().ticks;
}

void OnSleep(std::function<void(DWORD)> hook) {
    State().onSleep = std::move(hook);
}

namespace detail {

void ResetClock() {
    State() = Clock{};
}

}  // namespace detail
}  // namespace fake

ULONGLONG WINAPI GetTickCount64() {
    return fake::State().ticks;
}

DWORD WINAPI GetTickCount() {
    return static_cast<DWORD>(fake::State().ticks);
}

void WINAPI Sleep(DWORD milliseconds) {
    fake::Record({"Sleep", {milliseconds}, {}, {}});
    fake::State().ticks += milliseconds;
    // Copied first: the hook may replace itself.
    auto hook = fake::State().onSleep;
    if (hook) hook(milliseconds);
}
