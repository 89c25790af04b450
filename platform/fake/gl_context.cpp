// gdi32 pixel format and buffer swap, and WGL, for the tests: a window's DC is the window
// itself, and a context is a counter. Every call is logged with its arguments.
#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

namespace fake {
namespace {

struct Contexts {
    std::string failContext;
    intptr_t next = 1;
    HGLRC current = nullptr;
};

Contexts& State() {
    static Contexts contexts;
    return contexts;
}

}  // namespace

void FailContextCreation(const std::string& reason) {
    State().failContext = reason;
}

namespace detail {

void ResetContexts() {
    State() = Contexts{};
}

}  // namespace detail
}  // namespace fake

using fake::detail::Id;

HDC WINAPI GetDC(HWND window) {
    fake::Record({"GetDC", {Id(window)}, {}, {}});
    return reinterpret_cast<HDC>(window);
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
    fake::Record({"ReleaseDC", {Id(window), Id(dc)}, {}, {}});
    return 1;
}

namespace {

// One value after another, as the descriptor lays them out.
// clang-format off
void RecordDescriptor(const char* name, HDC dc, int format, const PIXELFORMATDESCRIPTOR* d) {
    fake::Record({name,
                  {Id(dc), format, d->nSize, d->nVersion, d->dwFlags, d->iPixelType, d->cColorBits,
                   d->cRedBits, d->cRedShift, d->cGreenBits, d->cGreenShift, d->cBlueBits,
                   d->cBlueShift, d->cAlphaBits, d->cAlphaShift, d->cAccumBits, d->cAccumRedBits,
                   d->cAccumGreenBits, d->cAccumBlueBits, d->cAccumAlphaBits, d->cDepthBits,
                   d->cStencilBits, d->cAuxBuffers, d->iLayerType, d->bReserved, d->dwLayerMask,
                   d->dwVisibleMask, d->dwDamageMask},
                  {},
                  {}});
}
// clang-format on

}  // namespace

// Logged as: dc, format (0 for ChoosePixelFormat), then every descriptor field in order.
int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
    RecordDescriptor("ChoosePixelFormat", dc, 0, descriptor);
    return 1;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
    RecordDescriptor("SetPixelFormat", dc, format, descriptor);
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc) {
    fake::Record({"SwapBuffers", {Id(dc)}, {}, {}});
    return TRUE;
}

HGLRC WINAPI wglCreateContext(HDC dc) {
    fake::Record({"wglCreateContext", {Id(dc)}, {}, {}});
    auto& state = fake::State();
    if (!state.failContext.empty()) {
        fake::detail::KeepError(state.failContext);
        state.failContext.clear();
        return nullptr;
    }
    return reinterpret_cast<HGLRC>(state.next++);
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
    fake::Record({"wglMakeCurrent", {Id(dc), Id(context)}, {}, {}});
    fake::State().current = context;
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
    fake::Record({"wglDeleteContext", {Id(context)}, {}, {}});
    if (fake::State().current == context) fake::State().current = nullptr;
    return context != nullptr;
}
