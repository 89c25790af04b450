// The process's signal behaviour: SIGPIPE ignored, SIGINT / SIGTERM / SIGHUP turned into a quit
// request that PeekMessageA hands out as WM_QUIT and that a waiting message box watches.
//
// Not handled: SIGQUIT, SIGTSTP and the rest keep their default actions.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/linux/linux_platform.h"

namespace platform_linux {
namespace {

volatile sig_atomic_t quitRequested = 0;
// Written by the handler, so that a wait that cannot pump messages (a message box) wakes up.
int quitPipe[2] = {-1, -1};

// Sets the flag, read at the next PeekMessageA. A second signal that comes before the first was
// picked up finds the program not pumping messages (stuck), and takes the default action.
void OnQuitSignal(int signalNumber) {
    if (quitRequested) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    quitRequested = 1;
    int savedErrno = errno;
    if (quitPipe[1] >= 0) {
        [[maybe_unused]] ssize_t written = write(quitPipe[1], "q", 1);
    }
    errno = savedErrno;
}

}  // namespace

void InstallSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // A terminal or pipe whose reader has gone must not kill the game: such a write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    if (pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) quitPipe[0] = quitPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGHUP: the terminal the game was started from has closed.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

int QuitSignalFd() {
    return quitPipe[0];
}

bool TakeQuitRequest() {
    if (!quitRequested) return false;
    char drained[16];
    while (quitPipe[0] >= 0 && read(quitPipe[0], drained, sizeof drained) > 0) {
    }
    quitRequested = 0;
    return true;
}

}  // namespace platform_linux
