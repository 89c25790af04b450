// WGL and the buffer swap for the tests: a context is a counter, and a swap shows nothing.
// GetDC / ReleaseDC and the pixel format are platform/common/gl_context.cpp's. Every call is
// logged with its arguments.
#include "platform/common/gl_context.h"

#include "platform/fake/fake.h"
#include "platform/fake/fake_platform.h"

namespace platform_fake {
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

void ResetContexts() {
    State() = Contexts{};
}

}  // namespace platform_fake

void fake::FailContextCreation(const std::string& reason) {
    platform_fake::State().failContext = reason;
}

using namespace platform_fake;

BOOL WINAPI SwapBuffers(HDC dc) {
    Observe([&] { return ObservedCall{"SwapBuffers", {Id(dc)}, {}}; });
    return WindowOfDc(dc) != nullptr;
}

HGLRC WINAPI wglCreateContext(HDC dc) {
    Observe([&] { return ObservedCall{"wglCreateContext", {Id(dc)}, {}}; });
    Contexts& state = State();
    if (!state.failContext.empty()) {
        KeepReason(state.failContext);
        state.failContext.clear();
        return nullptr;
    }
    if (WindowOfDc(dc) == nullptr) return nullptr;
    return reinterpret_cast<HGLRC>(state.next++);
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
    Observe([&] { return ObservedCall{"wglMakeCurrent", {Id(dc), Id(context)}, {}}; });
    State().current = context;
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
    Observe([&] { return ObservedCall{"wglDeleteContext", {Id(context)}, {}}; });
    if (State().current == context) State().current = nullptr;
    return context != nullptr;
}
