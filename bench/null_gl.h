// A GL that does nothing, for timing the game's own work per frame. It can capture the calls
// made between StartCapture and StopCapture with their arguments, so that they can be replayed
// without the game: in memory by the frame benchmark, or from a file by the floor program.
#pragma once

#include "bench/gl_capture.h"
#include "platform/gl.h"

namespace null_gl {

using gl_capture::TCall;
using gl_capture::TCapture;
using gl_capture::TImage;
using gl_capture::TOp;

// From StartCapture to StopCapture every GL call is kept, in order.
void StartCapture();
TCapture StopCapture();

}  // namespace null_gl
