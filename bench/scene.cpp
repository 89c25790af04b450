/*
 * Overwrites chosen fields of a game already set up; HalfWidth and Bird.Pos keep their values.
 */
#include "bench/scene.h"

void PutInPlay(TGame& game) {
    game.Playing = true;
    game.Score = 24;
    game.HighScore = 31;
    game.Intensity = 1;
    for (int i = 0; i < 6; ++i) {
        TPipe& pipe = game.Pipes[i];
        // Gives -17, -10, -3, 4, 11 and 18.
        pipe.X = -17.0f + 7.0f * static_cast<float>(i);
        pipe.GapY = 0;
        pipe.GapY2 = 1.5f;
        pipe.GapSize = 8;
        pipe.Opening = i == 2;
        pipe.Sliding = i == 3;
    }
    game.Bird.Vel = {0, 4};
}
