#include "window/window.h"

#include "app/game.h"
#include "platform/gl.h"

std::string WindowClassName;

namespace {

constexpr int32_t kWindowWidth = 900;
constexpr int32_t kWindowHeight = 520;

}  // namespace

void RegisterWindowClass() {
    WindowClassName = "GameWindow";
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "MAINICON");
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = WindowClassName.c_str();
    windowClass.hIconSm = LoadIconA(instance, "MAINICON");
    // Without our class the window is still made, from the system's static control.
    if (RegisterClassExA(&windowClass) == 0) WindowClassName = "static";
}

void UnregisterWindowClass() {
    if (WindowClassName != "static") {
        UnregisterClassA(WindowClassName.c_str(), GetModuleHandleA(nullptr));
    }
    WindowClassName.clear();
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent while CreateWindowExA runs come before the slot is filled.
    auto* window = reinterpret_cast<TWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CLOSE:
            // The window stays until the main loop has finished its frame and the game is freed.
            Game->Running = false;
            return 0;
        case WM_DESTROY:
            return 0;
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second of two quick clicks comes as a double click: still a flap.
        case WM_LBUTTONDBLCLK:
            window->KeyPressed = true;
            break;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

namespace {

// The reason the system kept for the last failed call, as text.
std::string LastErrorText() {
    DWORD code = GetLastError();
    char buffer[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    if (text.empty()) text = "system error " + std::to_string(code);
    return text;
}

}  // namespace

TWindow::TWindow() {
    Title = "Plumvane";
    uint32_t style = Style();
    int32_t width = 0;
    int32_t height = 0;
    ClientSize(width, height);
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    // Floor division: a screen smaller than the window gives a negative position.
    auto centre = [](int64_t screen, int64_t size) {
        int64_t d = screen - size;
        return static_cast<int32_t>(d >= 0 ? d / 2 : -((-d + 1) / 2));
    };
    int32_t x = centre(screenWidth, width);
    int32_t y = centre(screenHeight, height);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    Handle = CreateWindowExA(0, WindowClassName.c_str(), Title.c_str(), style, x, y, width, height,
                             nullptr, nullptr, instance, nullptr);
    if (Handle == nullptr) {
        Error = LastErrorText();
        return;
    }
    SetWindowLongPtrA(Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(Handle, SW_SHOWNORMAL);
    BringWindowToTop(Handle);
    InitGL();
}

TWindow::~TWindow() {
    if (Handle != nullptr) {
        DoneGL();
        DestroyWindow(Handle);
    }
    Handle = nullptr;
}

uint32_t TWindow::Style() {
    // Bit 0x8 has no named meaning for a top-level window; it has always been part of this style.
    return WS_POPUP | WS_VISIBLE | WS_OVERLAPPEDWINDOW | 0x8;
}

void TWindow::ClientSize(int32_t& width, int32_t& height) const {
    if (Handle == nullptr) {
        width = kWindowWidth;
        height = kWindowHeight;
        return;
    }
    RECT rect{};
    GetClientRect(Handle, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void TWindow::ScreenSize(int32_t& width, int32_t& height) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

void TWindow::InitGL() {
    DC = GetDC(Handle);
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cAlphaBits = 8;
    descriptor.cDepthBits = 16;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(DC, &descriptor);
    BOOL formatSet = SetPixelFormat(DC, format, &descriptor);
    RC = wglCreateContext(DC);
    BOOL current = RC != nullptr ? wglMakeCurrent(DC, RC) : FALSE;
    // Everything after this point draws with GL: without a current context nothing can go on.
    if (DC == nullptr || format == 0 || !formatSet || RC == nullptr || !current) {
        Error = "no OpenGL context: " + LastErrorText();
    }
}

void TWindow::DoneGL() {
    wglDeleteContext(RC);
    ReleaseDC(Handle, DC);
}

void TWindow::SetTitle(const std::string& title) {
    if (title == Title) return;
    Title = title;
    SetWindowTextA(Handle, Title.c_str());
}

void TWindow::UpdateViewport() {
    RECT rect{};
    GetClientRect(Handle, &rect);
    glViewport(0, 0, rect.right - rect.left, rect.bottom - rect.top);
}

void TWindow::SwapBuffers() {
    ::SwapBuffers(DC);
}
