// user32 messages from SDL2 events, posted to the queue of platform/common/message_queue.cpp
// when PeekMessageA pumps, and SIGINT / SIGTERM / SIGHUP as a WM_QUIT thread message
// (signals.cpp).
//
// Messages made: WM_KEYDOWN / WM_KEYUP (repeats included), WM_SYSKEYDOWN / WM_SYSKEYUP while
// Alt is held, for Alt itself and for F10; WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN;
// WM_KEYDOWN / WM_KEYUP with the space bar's code for each button of a game controller, to the
// window with the keyboard focus; WM_CLOSE for the desktop's close request; WM_SIZE on resizing,
// minimising, maximising and restoring; WM_QUIT (hwnd 0) on SIGINT, SIGTERM or SIGHUP. Not made:
// WM_CHAR (TranslateMessage posts nothing and returns FALSE), button releases, double clicks, mouse
// moves, focus, paint and activation messages. Key messages carry the virtual-key code of letters,
// digits, space, F1-F12 and Alt (0 for other keys) and, in lParam, the repeat count, the Alt
// context bit and the previous-state and transition bits, but no scan code. Button messages carry
// the position, but no held-button flags.
#include "platform/linux/linux_platform.h"

namespace platform_linux {
namespace {

// The game reads no key codes; letters, digits, the space bar and the function keys carry theirs
// (useful when tracing messages), as do Alt and F10, which make system-key messages.
WPARAM VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return key;
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F10 - 9 + (key - SDLK_F1);
    if (key == SDLK_SPACE) return ' ';
    if (key == SDLK_LALT || key == SDLK_RALT) return VK_MENU;
    return 0;
}

// WM_KEYDOWN / WM_KEYUP, or the WM_SYS... pair while Alt is held, for Alt itself and for F10.
struct KeyMessage {
    UINT message;
    WPARAM virtualKey;
};

KeyMessage TranslateKey(const SDL_KeyboardEvent& key) {
    SDL_Keycode code = key.keysym.sym;
    bool system =
        (key.keysym.mod & KMOD_ALT) || code == SDLK_F10 || code == SDLK_LALT || code == SDLK_RALT;
    bool released = key.type == SDL_KEYUP;
    UINT message =
        system ? (released ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (released ? WM_KEYUP : WM_KEYDOWN);
    return {message, VirtualKey(code)};
}

void PostKey(const SDL_KeyboardEvent& key) {
    HWND window = LiveWindowBySdlId(key.windowID);
    if (window == nullptr) return;
    KeyMessage translated = TranslateKey(key);
    bool released = key.type == SDL_KEYUP;
    LPARAM lParam = 1;  // repeat count
    if (key.keysym.mod & KMOD_ALT) lParam |= LPARAM{1} << 29;
    if (released || key.repeat) lParam |= LPARAM{1} << 30;
    if (released) lParam |= LPARAM{1} << 31;
    Post(window, translated.message, translated.virtualKey, lParam);
}

void PostButton(const SDL_MouseButtonEvent& button) {
    HWND window = LiveWindowBySdlId(button.windowID);
    if (window == nullptr) return;
    UINT message = 0;
    switch (button.button) {
        case SDL_BUTTON_LEFT:
            message = WM_LBUTTONDOWN;
            break;
        case SDL_BUTTON_RIGHT:
            message = WM_RBUTTONDOWN;
            break;
        case SDL_BUTTON_MIDDLE:
            message = WM_MBUTTONDOWN;
            break;
        default:
            return;
    }
    LPARAM position = (button.x & 0xFFFF) | (LPARAM(button.y & 0xFFFF) << 16);
    Post(window, message, 0, position);
}

// A controller's button as the space bar, for the window that has the keyboard focus (SDL sends
// controller events only while one of its windows has it), or the only window there is.
void PostControllerButton(const SDL_ControllerButtonEvent& button) {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    HWND window = focus != nullptr ? LiveWindowBySdlId(SDL_GetWindowID(focus)) : nullptr;
    if (window == nullptr && Windows().windows.size() == 1) window = Windows().windows[0].get();
    if (window == nullptr) return;
    bool released = button.type == SDL_CONTROLLERBUTTONUP;
    LPARAM lParam = 1;  // repeat count
    if (released) lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    Post(window, released ? WM_KEYUP : WM_KEYDOWN, ' ', lParam);
}

void PostSize(HWND window, WPARAM type) {
    LPARAM size = 0;
    if (type != SIZE_MINIMIZED) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window->sdl, &width, &height);
        size = (width & 0xFFFF) | (LPARAM(height & 0xFFFF) << 16);
    }
    if (type == window->lastSizeType && size == window->lastSize) return;
    window->lastSizeType = type;
    window->lastSize = size;
    Post(window, WM_SIZE, type, size);
}

void PostWindowEvent(const SDL_WindowEvent& event) {
    HWND window = LiveWindowBySdlId(event.windowID);
    if (window == nullptr) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Post(window, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            PostSize(window, (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED)
                                 ? SIZE_MAXIMIZED
                                 : SIZE_RESTORED);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            PostSize(window, SIZE_MINIMIZED);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            PostSize(window, SIZE_MAXIMIZED);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            PostSize(window, SIZE_RESTORED);
            break;
        default:
            break;
    }
}

}  // namespace
}  // namespace platform_linux

// Moves what SDL and the signal handler have gathered into the queue.
void platform_common::PumpInput() {
    using namespace platform_linux;
    if (Windows().videoStarted) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    PostKey(event.key);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    PostButton(event.button);
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    // Opened as it comes, closed as it goes.
                    SDL_GameControllerOpen(event.cdevice.which);
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    SDL_GameControllerClose(SDL_GameControllerFromInstanceID(event.cdevice.which));
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    PostControllerButton(event.cbutton);
                    break;
                case SDL_WINDOWEVENT:
                    PostWindowEvent(event.window);
                    break;
                case SDL_QUIT:
                    // With quit-on-last-window-close off, only a signal caught by SDL's own
                    // handler (installed if another subsystem started SDL before us) gets here.
                    Post(nullptr, WM_QUIT, 0, 0);
                    break;
                default:
                    break;
            }
        }
    }
    if (TakeQuitRequest()) Post(nullptr, WM_QUIT, 0, 0);
}
