// The window DC and pixel-format calls every layer shares (gl_context.cpp): GetDC,
// ReleaseDC, ChoosePixelFormat, SetPixelFormat. Each layer's gl_context.cpp keeps its own
// contexts (HGLRC__: wglCreateContext, wglMakeCurrent, wglDeleteContext) and SwapBuffers; the
// windows come through common/window.h.
#pragma once

#include "platform/win32.h"

namespace platform_common {

// The live window that owns the DC, or null with ERROR_INVALID_HANDLE kept.
HWND WindowOfDc(HDC dc);

}  // namespace platform_common
