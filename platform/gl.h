// OpenGL 1.1, immediate mode. On Windows the GL header needs the Win32 declarations first.
#pragma once

#include "platform/win32.h"
#include <GL/gl.h>
