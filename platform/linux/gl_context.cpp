// WGL on SDL's OpenGL contexts: SwapBuffers, wglCreateContext, wglMakeCurrent,
// wglDeleteContext. GetDC / ReleaseDC and the pixel format are platform/common/gl_context.cpp's.
//
// The surface's format is fixed when the window is made (RGBA 8-8-8-8, depth 16,
// double-buffered: what the game asks for). No swap interval is set here: the driver's default
// stands.
// Not implemented: sharing lists.
#include "platform/common/gl_context.h"

#include "platform/common/live_handles.h"
#include "platform/linux/font.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/midi_out.h"

struct HGLRC__ {
    SDL_GLContext context = nullptr;
};

namespace platform_linux {
namespace {

struct GlContexts {
    std::vector<std::unique_ptr<HGLRC__>> live;
    int framesShown = 0;  // SwapBuffers returned so far, counted up to two
};

GlContexts& Contexts() {
    static GlContexts contexts;
    return contexts;
}

HGLRC LiveContext(HGLRC context) {
    return FindLive(Contexts().live, context);
}

// What was kept off the start-up's path: the synthesiser's worker and the game controllers.
void StartWhatWaitedForTheFirstFrame() {
    StartHeldSynthesisers();
    StartControllers();
}

}  // namespace
}  // namespace platform_linux

using namespace platform_linux;

BOOL WINAPI SwapBuffers(HDC dc) {
    HWND window = WindowOfDc(dc);
    if (window == nullptr) return FALSE;
    SDL_GL_SwapWindow(window->sdl);
    // The first frame has been on screen since the last swap: the fonts' libraries, done with
    // once the atlases are made, are let go, and what was kept off the start-up's path starts
    // (the synthesiser, the controllers). Not in the first swap, whose return is the end of the
    // start-up.
    GlContexts& contexts = Contexts();
    if (contexts.framesShown < 2 && ++contexts.framesShown == 2) {
        ReleaseFontsIfUnused();
        StartWhatWaitedForTheFirstFrame();
    }
    return TRUE;
}

HGLRC WINAPI wglCreateContext(HDC dc) {
    HWND window = WindowOfDc(dc);
    if (window == nullptr) return nullptr;
    // SDL makes a new context current at once; WGL does not, so the caller's current pair is
    // put back.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
    if (context == nullptr) {
        KeepReason(std::string("no OpenGL context can be made (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_GL_MakeCurrent(previous != nullptr ? previousWindow : window->sdl, previous);
    if (Contexts().framesShown < 2) HoldSynthesisersForFirstFrame();
    auto& live = Contexts().live;
    live.push_back(std::make_unique<HGLRC__>());
    live.back()->context = context;
    return live.back().get();
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
    // A null context releases the current one, whatever the DC.
    if (context == nullptr) {
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        return TRUE;
    }
    HGLRC live = LiveContext(context);
    HWND window = WindowOfDc(dc);
    if (live == nullptr || window == nullptr) {
        KeepError(kErrorInvalidHandle);
        return FALSE;
    }
    if (SDL_GL_MakeCurrent(window->sdl, live->context) != 0) {
        KeepReason(std::string("the OpenGL context cannot be made current (") + SDL_GetError() +
                   ")");
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
    HGLRC live = LiveContext(context);
    if (live == nullptr) {
        KeepError(kErrorInvalidHandle);
        return FALSE;
    }
    // SDL releases the context first if it is current, leaving none.
    SDL_GL_DeleteContext(live->context);
    EraseLive(Contexts().live, live);
    // No frame will come from it: nothing waits for one any longer.
    if (Contexts().framesShown < 2 && Contexts().live.empty()) StartWhatWaitedForTheFirstFrame();
    return TRUE;
}
