// The game for the start-up measurement: the program body, with a loop of its own that ends
// after a given number of frames (one by default) instead of waiting to be closed.
//   plumvane_frames [FRAMES]
#include <cstdio>
#include <cstdlib>

#include "app/game.h"

namespace {

// One pass of the main loop: the messages, the step, the picture.
void Frame(float dt) {
    MSG msg{};
    Game->Window->KeyPressed = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Game->Update(dt);
    Game->Window->UpdateViewport();
    Game->Render();
    Game->Window->SwapBuffers();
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
    for (long i = 0; i < frames; ++i) Frame(1.0f / 30.0f);
    delete Game;
    Game = nullptr;
    UnregisterWindowClass();
    return 0;
}
