/*
 * Hands the process to RunProgram from the platform's entry point.
 */
#include "app/game.h"

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return RunProgram();
}
#else
int main() {
    return RunProgram();
}
#endif
