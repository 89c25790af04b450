// The one object that holds the running game. Its methods live by subsystem:
//   app/game.cpp         construction, Start, destruction; CreateGame, DestroyGame, RunProgram
//   app/main_loop.cpp    Run, the main loop
//   game/round.cpp       Update, Reset;  game/bird.cpp  KeyPressed, ClosestPoint
//   render/scene.cpp     Render, DrawHud, DrawStartPrompt;  render/text.cpp  DrawText
//   render/primitives.cpp  the quad primitives (DrawRect ... DrawLine, AngleToVec, Rotate)
#pragma once

#include <cstdint>
#include <string>

#include "app/object.h"
#include "audio/audio.h"
#include "game/bird.h"
#include "game/crash.h"
#include "game/pipe.h"
#include "render/font.h"
#include "render/math.h"
#include "window/window.h"

class TGame : public TObject {
public:
    TWindow* Window{};
    TAudio Audio{};
    bool Running{};
    TBird Bird{};
    TCrash Crash{};
    float RestartTimer{};
    bool Playing{};
    TPipe Pipes[6]{};
    TFont Font{};
    TFont BoldFont{};
    int32_t Score{};
    int32_t HighScore{};
    float Intensity{};
    // What rounding left over of the music's ticks, carried into the next frame.
    float TickCarry{};

    // Builds the window with its GL context, both font atlases, the song and the MIDI output.
    // Throws TStartupError when the window or its context cannot be made.
    TGame();
    ~TGame() override;

    void Start();
    void Run();
    void Update(float dt);
    void Reset();
    bool KeyPressed() const;
    TVec2 ClosestPoint(TVec2 pt, TRectF rect) const;
    void Render();
    void DrawHud();
    void DrawStartPrompt();
    void DrawText(TVec2 position, TVec2 scale, const std::string& text, TColor32 color, bool bold,
                  float outlineWidth);

    // Quad primitives: only inside an open glBegin(GL_QUADS) block.
    TVec2 AngleToVec(float angle) const;
    TVec2 Rotate(const TVec2& a, const TVec2& b) const;
    void DrawRect(TVec2 a, TVec2 b, TColor32 color);
    void DrawFrame(TRectF r, float w, TColor32 inner, TColor32 outer);
    void DrawQuad(TVec2 p1, TVec2 p2, TVec2 p3, TVec2 p4, TColor32 color);
    void DrawQuadColors(TVec2 p1, TVec2 p2, TVec2 p3, TVec2 p4, TColor32 c1, TColor32 c2,
                        TColor32 c3, TColor32 c4);
    void DrawCircle(TVec2 centre, float radius, TColor32 color);
    void DrawLine(TVec2 a, TVec2 b, float w, TColor32 color);
};

extern TGame* Game;

// The game could not start: no window, or no OpenGL context for it.
struct TStartupError {
    std::string Message;
};

// The game's start and end, the one place for the program body, the tests and the benchmarks:
// CreateGame registers the window class and makes the one game in Game (built, not started); it
// throws TStartupError, with the class unregistered again, when the window or its context cannot
// be made. DestroyGame frees Game and unregisters the class.
void CreateGame();
void DestroyGame();

// The program body: starts the game, runs it to its end and returns the process exit code.
int RunProgram();
