// The layer's clock: Sleep lasts at least as asked even while signals keep interrupting it,
// and the 32-bit tick count is the low half of the 64-bit one.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <csignal>

#include "platform/win32.h"

namespace {

TEST(Clock, SleepLastsAtLeastAsAskedThroughSignals) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);  // no SA_RESTART: every tick interrupts the sleep
    sigaction(SIGALRM, &action, &previous);
    itimerval ticks{{0, 5000}, {0, 5000}};
    setitimer(ITIMER_REAL, &ticks, nullptr);
    ULONGLONG start = GetTickCount64();
    Sleep(60);
    ULONGLONG slept = GetTickCount64() - start;
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(slept, 60u);
    EXPECT_EQ(GetTickCount(), static_cast<DWORD>(GetTickCount64()));
}

}  // namespace
