// OpenGL 1.1, immediate mode. On Windows the GL header needs the Win32 declarations first.
#pragma once

// clang-format off
#include "platform/win32.h"
#include <GL/gl.h>
// clang-format on
