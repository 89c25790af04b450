// The page's program: the game's body, run once. The page's close ends the game's loop.
#include "app/game.h"

int main() {
    return RunProgram();
}
