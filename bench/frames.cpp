// The game for the start-up and latency measurements: the program body, with a loop of its own
// (the game's loop, timer and all) that ends after a given number of frames (one by default;
// 0: when the game is told to quit) instead of only when closed.
//
//   plumvane_frames [FRAMES]
//
// On stdout: "first-swap NS" once the first SwapBuffers has returned, "atlas WIDTH HEIGHT" (the
// font atlases' size, for plumvane_capture), and "key NS" each time the layer hands the game a
// key press or a click. Times are CLOCK_MONOTONIC, in ns.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "app/game.h"
#include "app/timer.h"

namespace {

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One pass of the main loop: the messages, the step, the picture. False once told to quit.
bool Frame(float dt) {
    MSG msg{};
    bool running = true;
    Game->Window->KeyPressed = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN || msg.message == WM_LBUTTONDOWN) {
            std::printf("key %lld\n", NowNs());
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (msg.hwnd == nullptr && msg.message == WM_QUIT) running = false;
    }
    if (!IsWindow(Game->Window->Handle)) return false;
    Game->Update(dt);
    Game->Window->UpdateViewport();
    Game->Render();
    Game->Window->SwapBuffers();
    return running;
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 1;
    RegisterWindowClass();
    try {
        Game = new TGame();
    } catch (const TStartupError& error) {
        std::fprintf(stderr, "plumvane_frames: %s\n", error.Message.c_str());
        return 1;
    }
    Game->Start();
    TTimer timer;
    float dt = 1.0f / 30.0f;
    for (long i = 0; frames == 0 || i < frames; ++i) {
        timer.Start();
        const bool running = Frame(dt);
        if (i == 0) {
            std::printf("first-swap %lld\natlas %d %d\n", NowNs(), Game->Font.TexWidth,
                        Game->Font.TexHeight);
        }
        std::fflush(stdout);
        if (!running) break;
        Sleep(1);
        dt = static_cast<float>(timer.Stop());
    }
    delete Game;
    Game = nullptr;
    UnregisterWindowClass();
    return 0;
}
