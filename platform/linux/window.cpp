// user32 windows on SDL2: making and freeing windows, showing and raising, client and screen
// size, the caption, icons and cursors. The class registry, the creation messages,
// DestroyWindow, the user-data slot, IsWindow and DefWindowProcA are platform/common/window.cpp's.
//
// Implemented: LoadIconA (the program's compiled-in icons; the class icon becomes the window's),
// LoadCursorA (the system cursors only), CreateWindowExA (WS_VISIBLE; WS_THICKFRAME makes the
// window resizable; WS_POPUP without WS_CAPTION or WS_THICKFRAME makes it borderless),
// ShowWindow (every command shows; SW_SHOWNORMAL also restores), BringWindowToTop,
// GetClientRect, GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN), SetWindowTextA.
// Ignored: extended styles, parent windows, menus, the class background, cursors, CW_USEDEFAULT.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/common/cp1252.h"
#include "platform/common/live_handles.h"
#include "platform/linux/font.h"
#include "platform/linux/icon.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/midi_out.h"

namespace platform_linux {
namespace {

// The OpenGL surface the game's pixel format asks for: RGBA 8-8-8-8, depth 16, double-buffered.
// Where the display has no visual with alpha, one without is taken, as ChoosePixelFormat would
// settle for the nearest format.
SDL_Window* CreateGlWindow(const std::string& title, int x, int y, int width, int height,
                           Uint32 flags) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (window == nullptr) {
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    }
    return window;
}

// Whether an X window manager that reports frame extents is running. Without one (a bare X
// server, as in the tests) waiting for extents would only delay the start.
bool WindowManagerRuns(HWND window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->sdl, &info)) return true;
    if (info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data);
    bool runs = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return runs;
}

// Win32 sizes and places the outer frame; SDL the client area. Once the desktop reports its
// frame extents, the client is shrunk and moved so that the frame covers what was asked for.
// A window manager reports them when it takes the window on mapping; SDL reads them as it pumps
// events, so they are waited for briefly (the events pumped stay queued for PeekMessageA).
// Where none come, there is no frame and the client keeps the asked size.
void FitFrame(HWND window) {
    if (window->frameFitted) return;
    window->frameFitted = true;
    if (!WindowManagerRuns(window)) return;
    constexpr Uint32 kExtentsWaitMs = 100;
    int top = 0, left = 0, bottom = 0, right = 0;
    Uint32 start = SDL_GetTicks();
    for (;;) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) != 0) return;
        if (top != 0 || left != 0 || bottom != 0 || right != 0) break;
        if (SDL_GetTicks() - start >= kExtentsWaitMs) return;
        SDL_Delay(5);
    }
    SDL_SetWindowSize(window->sdl, std::max(1, window->outerWidth - left - right),
                      std::max(1, window->outerHeight - top - bottom));
    SDL_SetWindowPosition(window->sdl, window->outerX + left, window->outerY + top);
}

// Left to itself SDL falls back to a headless driver when no desktop answers, and the game would
// run on unseen. Only the desktop drivers are tried, unless SDL_VIDEODRIVER names one.
bool InitDesktopVideo() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    std::string failures;
    if (chosen != nullptr && *chosen != 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        failures = std::string(chosen) + ": " + SDL_GetError();
    } else {
        // Each driver with the variable that names its display. Without WAYLAND_DISPLAY there
        // is no compositor to talk to, and trying only adds noise on the terminal.
        const char* drivers[][2] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};
        for (const auto& [driver, variable] : drivers) {
            const char* display = SDL_getenv(variable);
            bool named = display != nullptr && *display != 0;
            if (!named && std::strcmp(driver, "wayland") == 0) continue;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
            if (!failures.empty()) failures += "; ";
            failures += std::string(driver) + " with " + variable +
                        (named ? std::string("=") + display : std::string(" unset")) + ": " +
                        SDL_GetError();
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    KeepReason("no desktop display can be opened (" + failures + ")");
    return false;
}

}  // namespace

WindowSystem& Windows() {
    static WindowSystem system;
    return system;
}

bool StartVideo() {
    WindowSystem& system = Windows();
    if (system.videoStarted) return true;
    // Our own SIGINT/SIGTERM/SIGHUP handlers replace SDL's, and the desktop's close box only asks
    // the window to close (WM_CLOSE); it never quits the program behind the game's back.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A windowed game, as on Windows: compositing stays on and the screensaver may run.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL counts its subsystems' users without a lock: an audio device still being released
    // on its own thread (midi_out.cpp) is let finish first.
    WaitForClosedAudio();
    if (!InitDesktopVideo()) return false;
    // After SDL's own start, which may fork a helper (D-Bus): a child must not inherit a thread
    // half-way through its work.
    StartFontconfig();
    // Key presses come as key events only; no input method sits in between.
    SDL_StopTextInput();
    InstallSignals();
    system.videoStarted = true;
    return true;
}

void StartControllers() {
    // Game controllers flap as keys do (messages.cpp); without them the game is the same. Not
    // with the video: SDL looks through the input devices for them, a few ms that the first
    // frame need not wait for.
    if (Windows().videoStarted && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

HWND LiveWindowBySdlId(uint32_t windowId) {
    for (const auto& live : Windows().windows) {
        if (SDL_GetWindowID(live->sdl) == windowId) return live.get();
    }
    return nullptr;
}

}  // namespace platform_linux

// ---- What platform/common asks of the layer ----------------------------------------------------

namespace platform_common {

HWND LiveWindow(HWND window) {
    return FindLive(platform_linux::Windows().windows, window);
}

HWND LiveWindowByDc(HDC dc) {
    if (dc == nullptr) return nullptr;
    for (const auto& live : platform_linux::Windows().windows) {
        if (WindowDc(live.get()) == dc) return live.get();
    }
    return nullptr;
}

WindowCore& Core(HWND window) {
    return *window;
}

void ReleaseWindow(HWND window) {
    // Whatever is still queued for the window dies with it; SDL's own pending events for it
    // find no window any more and are dropped as they come.
    std::erase_if(platform_linux::MessageQueue(),
                  [&](const MSG& msg) { return msg.hwnd == window; });
    SDL_DestroyWindow(window->sdl);
    EraseLive(platform_linux::Windows().windows, window);
}

}  // namespace platform_common

using namespace platform_linux;

// ---- Icons, cursors ---------------------------------------------------------------------------

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
    // The program's own icon resources are compiled in (icon.h); the system's icons (a null
    // instance) are not offered: the desktop shows its default.
    SDL_Surface* icon = instance != nullptr ? LoadEmbeddedIcon(iconName) : nullptr;
    if (icon == nullptr) KeepError(kErrorResourceNameNotFound);
    return reinterpret_cast<HICON>(icon);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    // Only the system cursors (integer names from IDC_ARROW up) exist; SDL shows its arrow.
    static struct {
    } systemCursor;
    auto id = reinterpret_cast<uintptr_t>(cursorName);
    if (instance != nullptr || id < 32512 || id > 0xFFFF) {
        KeepError(kErrorResourceNameNotFound);
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(&systemCursor);
}

// ---- Windows -----------------------------------------------------------------------------------

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    const WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) return nullptr;
    WNDPROC proc = windowClass->info.lpfnWndProc;
    // HICONs come only from LoadIconA: they are the icon surfaces.
    auto* icon = reinterpret_cast<SDL_Surface*>(
        windowClass->info.hIcon != nullptr ? windowClass->info.hIcon : windowClass->info.hIconSm);
    if (!StartVideo()) return nullptr;

    // Created hidden: as in Win32 the window appears only after WM_CREATE, if WS_VISIBLE.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if (!(style & (WS_CAPTION | WS_THICKFRAME))) flags |= SDL_WINDOW_BORDERLESS;
    width = std::max(1, width);
    height = std::max(1, height);
    SDL_Window* sdl = CreateGlWindow(Cp1252ToUtf8(windowName), x, y, width, height, flags);
    if (sdl == nullptr) {
        KeepReason(std::string("no OpenGL window can be made (") + SDL_GetError() + ")");
        return nullptr;
    }

    if (icon != nullptr) SDL_SetWindowIcon(sdl, icon);

    auto owned = std::make_unique<HWND__>();
    HWND window = owned.get();
    window->sdl = sdl;
    window->proc = proc;
    window->dc.window = window;
    window->outerX = x;
    window->outerY = y;
    window->outerWidth = width;
    window->outerHeight = height;
    Windows().windows.push_back(std::move(owned));

    CreateStruct create{param, instance, menu,        parent,     height,    width,
                        y,     x,        LONG(style), windowName, className, exStyle};
    if (SendCreation(window, create) == nullptr) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

BOOL WINAPI ShowWindow(HWND window, int command) {
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    Uint32 flags = SDL_GetWindowFlags(live->sdl);
    BOOL wasVisible = (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_HIDDEN);
    SDL_ShowWindow(live->sdl);
    if (command == SW_SHOWNORMAL && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
        SDL_RestoreWindow(live->sdl);
    }
    FitFrame(live);
    return wasVisible;
}

BOOL WINAPI BringWindowToTop(HWND window) {
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    SDL_RaiseWindow(live->sdl);
    return TRUE;
}

// ---- Sizes and caption -------------------------------------------------------------------------

BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    HWND live = LiveWindow(window);
    if (live == nullptr || rect == nullptr) {
        KeepError(live == nullptr ? kErrorInvalidWindowHandle : kErrorInvalidParameter);
        return FALSE;
    }
    *rect = RECT{};
    if (!(SDL_GetWindowFlags(live->sdl) & SDL_WINDOW_MINIMIZED)) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(live->sdl, &width, &height);
        rect->right = width;
        rect->bottom = height;
    }
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    SDL_Rect bounds{};
    if (!StartVideo() || SDL_GetDisplayBounds(0, &bounds) != 0) return 0;
    return index == SM_CXSCREEN ? bounds.w : bounds.h;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    HWND live = LiveWindow(window);
    if (live == nullptr) {
        KeepError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    SDL_SetWindowTitle(live->sdl, Cp1252ToUtf8(text).c_str());
    return TRUE;
}
