/*
 * Builds, starts and tears down the single game object. A window error leaves the constructor as
 * TStartupError, passes through CreateGame, and ends in RunProgram as a message on stderr and in a
 * box, with exit code 1. Start has to come before Run, whose loop turns only while Running is set.
 */
#include "app/game.h"

#include <cstdio>

#include "audio/song_data.h"
#include "game/random.h"

TGame* Game = nullptr;

TGame::TGame() {
    Window = new TWindow();
    if (!Window->Error.empty()) {
        // Nothing after this point can work without a window and a current GL context.
        std::string reason = Window->Error;
        // A constructor that throws gets no destructor call, so the window is freed here.
        delete Window;
        Window = nullptr;
        throw TStartupError{reason};
    }
    Font.Init("Arial", false);
    BoldFont.Init("Arial", true);
    TMidiFile song = LoadMidiFile(SongData, SongSize);
    Audio.Open();
    Audio.Load(song);
}

TGame::~TGame() {
    Audio.Close();
    // The textures go while the window's context still holds them.
    Font.Done();
    BoldFont.Done();
    delete Window;
    Window = nullptr;
}

void TGame::Start() {
    HighScore = 0;
    Intensity = 0;
    Running = true;
    RandomSeed(GetTickCount());
    Reset();
}

void CreateGame() {
    RegisterWindowClass();
    try {
        Game = new TGame();
    } catch (const TStartupError&) {
        UnregisterWindowClass();
        throw;
    }
}

void DestroyGame() {
    delete Game;
    Game = nullptr;
    // The class can be unregistered only once its window is gone, hence after the delete.
    UnregisterWindowClass();
}

int RunProgram() {
    try {
        CreateGame();
    } catch (const TStartupError& error) {
        std::string text = "Plumvane cannot open its window: " + error.Message;
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        MessageBoxA(nullptr, text.c_str(), "Plumvane", MB_OK | MB_ICONERROR);
        return 1;
    }
    Game->Start();
    Game->Run();
    DestroyGame();
    return 0;
}
