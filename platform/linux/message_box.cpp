// user32's MessageBoxA on SDL2.
//
// Implemented: an SDL message box with the error, warning or information icon, its texts
// converted from Windows-1252. A quit signal (SIGINT, SIGTERM, SIGHUP) while the box is up ends
// the box, and MessageBoxA returns at once. Where no box can be shown it returns 0 with the reason
// kept, and writes nothing: the caller reports the text itself.
// Not implemented: button sets (there is only OK, and it always returns IDOK).
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "platform/common/cp1252.h"
#include "platform/linux/linux_platform.h"

using namespace platform_linux;

namespace {

constexpr int kIdOk = 1;  // IDOK: the box's one button, or the box closed

// Kills the children the thread `tid` of this process has started: while a box is up, only the
// box's (the game starts no other process). SDL's X11 box runs in a child that SDL waits for
// without end; once it is gone SDL reaps it and returns.
void KillChildrenOf(pid_t tid) {
    std::ifstream children("/proc/self/task/" + std::to_string(tid) + "/children");
    pid_t child = 0;
    while (children >> child) kill(child, SIGKILL);
}

// While it lives, watches for a quit signal on behalf of a thread blocked in a message box, and
// then takes the box down. The box cannot be woken any other way: SDL retries its wait on EINTR.
class QuitWatch {
public:
    explicit QuitWatch(pid_t boxThread) {
        if (QuitSignalFd() < 0 || pipe(stopPipe) != 0) return;
        watcher = std::thread([this, boxThread] { Watch(boxThread); });
    }
    ~QuitWatch() {
        if (!watcher.joinable()) return;
        [[maybe_unused]] ssize_t written = write(stopPipe[1], "s", 1);
        watcher.join();
        close(stopPipe[0]);
        close(stopPipe[1]);
    }
    bool Interrupted() const {
        return wasInterrupted;
    }

private:
    void Watch(pid_t boxThread) {
        pollfd fds[2] = {{QuitSignalFd(), POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        while (poll(fds, 2, -1) < 0 && errno == EINTR) {
        }
        if (fds[1].revents != 0) return;
        wasInterrupted = true;
        // The signal may have come before SDL started its box process (a quit asked for before
        // the box ends it as soon as it is up): keep at it until the box call has returned.
        for (;;) {
            KillChildrenOf(boxThread);
            if (poll(&fds[1], 1, 10) > 0) return;
        }
    }

    int stopPipe[2] = {-1, -1};
    std::atomic<bool> wasInterrupted{false};
    std::thread watcher;
};

}  // namespace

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
    InstallSignals();
    int shown = 0;
    bool interrupted = false;
    {
        QuitWatch watch(gettid());
        // SDL needs no video subsystem for this; with no display it fails at once.
        shown = SDL_ShowSimpleMessageBox(icon, title.c_str(), message.c_str(),
                                         parent != nullptr ? parent->sdl : nullptr) == 0;
        interrupted = watch.Interrupted();
    }
    if (interrupted) return kIdOk;
    if (!shown) {
        KeepReason(std::string("no message box can be shown (") + SDL_GetError() + ")");
        return 0;
    }
    return kIdOk;
}
