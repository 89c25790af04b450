// The program's entry point on Windows: a GUI program, so WinMain rather than main.
#include "app/game.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return RunProgram();
}
