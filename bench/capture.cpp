// Captures the game's GL calls for the floor program to replay: the start-up (the two font
// atlases uploaded, the first state set), a frame of the waiting screen and a frame of play with
// six pipes on screen. The game runs on the fake platform with the null GL, each frame a pass of
// its own loop.
//
//   plumvane_capture FILE [ATLAS_WIDTH ATLAS_HEIGHT]
//
// The fake rasteriser draws each character as a box; given the size of the atlases the real
// game builds (plumvane_frames prints it), every box is one cell, so the textures the floor
// uploads are as large as the game's.
#include <cstdio>
#include <cstdlib>

#include "app/game.h"
#include "bench/null_gl.h"
#include "bench/scene.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_font.h"

namespace {

// One frame of the game's own loop: its quit is posted first, so the loop ends after it.
gl_capture::TCapture Frame() {
    Game->Running = true;
    fake::PostQuit();
    null_gl::StartCapture();
    Game->Run();
    return null_gl::StopCapture();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: plumvane_capture FILE [ATLAS_WIDTH ATLAS_HEIGHT]\n");
        return 2;
    }
    fake::Reset();
    fake::SetRecording(false);
    if (argc == 4) fake::SetAllGlyphSizes(std::atoi(argv[2]) / 16, std::atoi(argv[3]) / 16);
    // The client area the game's window has where no window manager frames it, as under Xvfb.
    fake::SetClientSize(900, 520);

    std::vector<gl_capture::TSection> sections;
    null_gl::StartCapture();
    CreateGame();
    Game->Start();
    sections.push_back({"startup", null_gl::StopCapture()});
    sections.push_back({"waiting", Frame()});
    PutInPlay(*Game);
    sections.push_back({"play", Frame()});
    DestroyGame();

    if (!gl_capture::Write(argv[1], sections)) {
        std::fprintf(stderr, "plumvane_capture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
