// For a GL of our own written in C++ (the recording fake, the benchmark's null GL): declares one
// body per entry of the list in platform/gl_api.h, gl_layer::glViewport and so on, and defines
// the C entry points the game links against, each handing its arguments to its body. A body
// missing does not link; a body outside the list, or with another signature, does not compile.
// Include it in the one file of the layer that defines the bodies.
#pragma once

// Our own GLs are never built for Windows, where <GL/gl.h> needs the Win32 declarations first
// (platform/gl.h): here it stands alone.
#include <GL/gl.h>

namespace gl_layer {
#define PLUMVANE_GL(type, name, parameters, arguments) type name parameters;
#include "platform/gl_api.h"
}  // namespace gl_layer

#define PLUMVANE_GL(type, name, parameters, arguments) \
    extern "C" type GLAPIENTRY name parameters {       \
        return gl_layer::name arguments;               \
    }
#include "platform/gl_api.h"
