// The game's one window, its OpenGL context, the per-frame input flag and the caption.
#pragma once

#include <cstdint>
#include <string>

#include "app/object.h"
#include "platform/win32.h"

// "GameWindow", or "static" when registration failed.
extern std::string WindowClassName;

void RegisterWindowClass();
void UnregisterWindowClass();
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class TWindow : public TObject {
public:
    HWND Handle{};
    HDC DC{};
    HGLRC RC{};
    std::string Title{};
    bool KeyPressed{};
    // Why the window or its GL context could not be made; empty when all went well.
    std::string Error{};

    // Creates, shows and raises the window and makes its GL context current.
    TWindow();
    // Releases the context and destroys the window.
    ~TWindow() override;

    static uint32_t Style();
    // The client area, or (900, 520) before the window exists.
    void ClientSize(int32_t& width, int32_t& height) const;
    static void ScreenSize(int32_t& width, int32_t& height);
    void InitGL();
    void DoneGL();
    // Touches the real caption only when the text changed.
    void SetTitle(const std::string& title);
    void UpdateViewport();
    void SwapBuffers();
};
