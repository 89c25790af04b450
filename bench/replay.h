// Plays captured GL calls into whichever GL the program links: the real one in the floor
// program, the null one in the frame benchmark.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "bench/gl_capture.h"

class TReplayer {
public:
    void Play(const gl_capture::TCapture& capture);

private:
    // The texture names the capture handed out, as indices, to the ones this GL gave.
    std::vector<GLuint> names_;
    GLuint Name(uint32_t captured);
};
