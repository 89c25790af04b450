#include <cmath>

#include "app/game.h"
#include "app/timer.h"
#include "render/text.h"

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
        Update(dt);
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
