#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "app/timer.h"
#include "render/text.h"

namespace {

// The longest time one update may cover. A frame can last seconds or minutes without play in
// it (a suspended laptop, a stopped process, a background browser tab, a window held by its
// title bar), and handing all of it to the update would score every pipe at once and throw
// the bird into the ground. Past this the stall counts as a short pause. It stays above any
// frame a slow machine really takes, and below the 3 units (a pipe's width of 2 plus the
// bird's diameter) that a pipe may move between two looks: at 7 units a second a pipe moves
// 2.1, so none passes the bird unseen.
const float kLongestUpdate = 0.3f;

}  // namespace

void TGame::Run() {
    TTimer timer;
    MSG msg{};
    float dt = 1.0f / 30.0f;
    std::string caption;
    while (Running) {
        timer.Start();
        Window->KeyPressed = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (msg.hwnd == nullptr && msg.message == WM_QUIT) Running = false;
        }
        // With the "static" fallback class the close box destroys the window by itself, and
        // there is nothing left to draw into.
        if (!IsWindow(Window->Handle)) {
            Running = false;
            break;
        }
        // The caption's frame rate still measures the real frames: only the update is capped.
        Update(std::min(dt, kLongestUpdate));
        Window->UpdateViewport();
        Render();
        Window->SwapBuffers();
        if (timer.Average > 0) {
            caption = "Plumvane FPS: " +
                      IntToStr(static_cast<int32_t>(std::nearbyint(1.0 / timer.Average)));
            Window->SetTitle(caption);
        }
        Sleep(1);
        dt = static_cast<float>(timer.Stop());
    }
}
