// State and helpers shared among the Linux layer's user32, WGL and kernel32 files. Game code
// never includes this; it sees only platform/win32.h.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/common/errors.h"
#include "platform/common/message_queue.h"
#include "platform/common/window.h"
#include "platform/win32.h"

// What an HWND points to: the procedure, user data and DC of every layer's window, and SDL's.
struct HWND__ : platform_common::WindowCore {
    SDL_Window* sdl = nullptr;
    // Where the caller asked the outer frame to be; the client is fitted into it once the
    // desktop has reported its frame extents (on the first show).
    int outerX = 0, outerY = 0, outerWidth = 0, outerHeight = 0;
    bool frameFitted = false;
    // The last WM_SIZE posted, so that SDL's overlapping window events make one message each.
    WPARAM lastSizeType = ~WPARAM{0};
    LPARAM lastSize = 0;
};

namespace platform_linux {

using namespace platform_common;

// user32's state: the live windows.
struct WindowSystem {
    std::vector<std::unique_ptr<HWND__>> windows;
    bool videoStarted = false;
};

WindowSystem& Windows();

// Starts SDL video on first need, with the hints and signal handlers the layer depends on.
// False (with the reason kept) when there is no display to open.
bool StartVideo();
// Installed once, before anything is written or shown: SIGPIPE ignored (a write to a closed pipe
// fails with EPIPE instead of killing the game), SIGINT, SIGTERM and SIGHUP a quit request.
void InstallSignals();
// Readable once a quit signal has come, until the request is taken; -1 before InstallSignals.
int QuitSignalFd();
// Whether a quit signal has come since the last call (which clears the request).
bool TakeQuitRequest();

// Opens the game controllers (once, after video has started): called once the first frame has
// been shown, or when no frame will come.
void StartControllers();

// The live window SDL knows by that id, or null.
HWND LiveWindowBySdlId(uint32_t windowId);

}  // namespace platform_linux
