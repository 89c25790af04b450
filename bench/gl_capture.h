// GL calls captured from the game, kept in memory or in a file: what the floor program replays
// into a real GL, and the frame benchmark into the null one. Plain types only, so that the floor
// needs nothing of the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gl_capture {

// One operation per call of platform/gl_api.h, in its order there. glGetError changes nothing
// and is never kept.
enum class TOp : uint32_t {
#define PLUMVANE_GL(type, name, parameters, arguments) name,
#include "platform/gl_api.h"
};
constexpr uint32_t kOpCount = 0
#define PLUMVANE_GL(type, name, parameters, arguments) +1
#include "platform/gl_api.h"
    ;

struct TCall {
    TOp Op;
    // The call's first whole-number argument; for glLoadMatrixf the index of the matrix in
    // TCapture::Matrices, for glTexImage2D the index of the image in TCapture::Images, for
    // glGenTextures and glDeleteTextures one name each.
    uint32_t Arg;
    float V[4];  // the call's other arguments, whole numbers included
};

struct TImage {
    int32_t Width, Height;
    std::vector<uint8_t> Rgba;  // empty: uploaded without data
};

struct TCapture {
    std::vector<TCall> Calls;
    std::vector<std::vector<float>> Matrices;
    std::vector<TImage> Images;
};

// A capture file holds named sections (the start-up, a frame of each screen), in order.
struct TSection {
    std::string Name;
    TCapture Capture;
};

bool Write(const std::string& path, const std::vector<TSection>& sections);
// False when the file cannot be read or is not a capture.
bool Read(const std::string& path, std::vector<TSection>& sections);

}  // namespace gl_capture
