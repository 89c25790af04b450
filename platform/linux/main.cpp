// The program's entry point on Linux.
#include "app/game.h"

int main() {
    return RunProgram();
}
