// The game for the start-up and latency measurements: the game's own start and loop
// (CreateGame, TGame::Run) on the Linux layer, ended after a given number of frames (one by
// default; 0: when the game is told to quit) by WM_QUIT, which the layer posts for a quit signal.
//
//   plumvane_frames [FRAMES]
//
// The program's build renames two calls of the layer (bench/CMakeLists.txt), so that this file
// stands between the game and them: the frame's Sleep, which comes once the frame is on screen,
// and DispatchMessageA, where the layer hands the game its input. The game itself measures
// nothing.
//
// On stdout: "first-swap NS" once the first SwapBuffers has returned, "atlas WIDTH HEIGHT" (the
// font atlases' size, for plumvane_capture), and "key NS" each time the layer hands the game a
// key press or a click. Times are CLOCK_MONOTONIC, in ns.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "app/game.h"
#include "platform/common/message_queue.h"

// The layer's own calls, under the names this program's build gives them.
void WINAPI LayerSleep(DWORD milliseconds);
LRESULT WINAPI LayerDispatchMessageA(const MSG* msg);

namespace {

long framesToRun = 1;
long framesShown = 0;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Taken at the next frame's start, which is then the last: the loop ends after it.
void PostQuit() {
    platform_common::Post(nullptr, WM_QUIT, 0, 0);
}

}  // namespace

// The frame's last call: it has been drawn and shown (the first one's SwapBuffers has just
// returned, and no caption comes before the first second is over).
void WINAPI Sleep(DWORD milliseconds) {
    if (++framesShown == 1) {
        std::printf("first-swap %lld\natlas %d %d\n", NowNs(), Game->Font.TexWidth,
                    Game->Font.TexHeight);
        std::fflush(stdout);
    }
    if (framesShown + 1 == framesToRun) PostQuit();
    LayerSleep(milliseconds);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_LBUTTONDOWN)) {
        std::printf("key %lld\n", NowNs());
        std::fflush(stdout);
    }
    return LayerDispatchMessageA(msg);
}

int main(int argc, char** argv) {
    framesToRun = argc > 1 ? std::atol(argv[1]) : 1;
    try {
        CreateGame();
    } catch (const TStartupError& error) {
        std::fprintf(stderr, "plumvane_frames: %s\n", error.Message.c_str());
        return 1;
    }
    Game->Start();
    if (framesToRun == 1) PostQuit();
    Game->Run();
    DestroyGame();
    return 0;
}
