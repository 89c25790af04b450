// The program's entry point on Linux.
#include "app/game.h"
#include "platform/linux/linux_platform.h"

int main() {
    // Before the first line is written: a closed stdout or stderr must not end the game.
    platform_linux::InstallSignals();
    return RunProgram();
}
