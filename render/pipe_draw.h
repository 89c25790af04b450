// Drawing helpers of the pipe pairs.
#pragma once

#include "render/math.h"

// One half of a pipe pair: body, outline and soft edge, inside an open GL_QUADS block.
void DrawPipeBlock(TRectF r);
