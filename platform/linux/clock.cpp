// kernel32 clock on CLOCK_MONOTONIC: GetTickCount64, GetTickCount and Sleep.
//
// Sleep(0) gives up the rest of the time slice; Sleep(INFINITE) is not special (about 49 days).
// A signal does not cut a sleep short: the game's frame pacing counts on Sleep lasting at least
// as long as asked, and SIGINT/SIGTERM are answered at the next PeekMessageA.
#include <sched.h>

#include <cerrno>
#include <ctime>

#include "platform/win32.h"

ULONGLONG WINAPI GetTickCount64() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000u +
           static_cast<ULONGLONG>(now.tv_nsec) / 1000000u;
}

DWORD WINAPI GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // An absolute deadline, so that resuming after EINTR does not stretch the sleep either.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}
