// GL calls captured from the game, kept in memory or in a file: what the floor program replays
// into a real GL, and the frame benchmark into the null one. Plain types only, so that the floor
// needs nothing of the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gl_capture {

enum class TOp : uint32_t {
    Color4f,
    Vertex2f,
    TexCoord2f,
    Begin,
    End,
    BindTexture,
    Viewport,
    ClearColor,
    Clear,
    Enable,
    Disable,
    BlendFunc,
    MatrixMode,
    LoadMatrixf,  // Arg: the index of the matrix in TCapture::Matrices
    PixelStorei,
    TexImage2D,  // Arg: the index of the image in TCapture::Images
    TexParameteri,
    GenTextures,  // Arg: the name handed out
    DeleteTextures,
};

struct TCall {
    TOp Op;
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
