// kernel32 clock for the tests: a tick counter that only moves when a test sets it or the game
// sleeps. (The module handle and the errors are platform/common/errors.cpp's.)
#include "platform/fake/fake.h"
#include "platform/fake/fake_platform.h"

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

}  // namespace fake

void platform_fake::ResetClock() {
    fake::State() = fake::Clock{};
}

using namespace platform_fake;

ULONGLONG WINAPI GetTickCount64() {
    return fake::State().ticks;
}

DWORD WINAPI GetTickCount() {
    return static_cast<DWORD>(fake::State().ticks);
}

void WINAPI Sleep(DWORD milliseconds) {
    Observe([&] { return ObservedCall{"Sleep", {milliseconds}, {}}; });
    fake::State().ticks += milliseconds;
    // Copied first: the hook may replace itself.
    auto hook = fake::State().onSleep;
    if (hook) hook(milliseconds);
}
