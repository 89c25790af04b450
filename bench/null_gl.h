// A GL that does nothing, for timing the game's own work per frame. It can capture the calls of
// a frame, so that the same calls can be replayed without the game as the floor.
#pragma once

#include <vector>

#include "platform/gl.h"

namespace null_gl {

enum class TOp { Color4fv, Color4f, Vertex2f, TexCoord2f, Begin, End, BindTexture, Other };

struct TCall {
    TOp Op;
    GLenum Arg;
    GLfloat V[4];
};

// From StartCapture to StopCapture every GL call is kept, in order.
void StartCapture();
std::vector<TCall> StopCapture();

}  // namespace null_gl
