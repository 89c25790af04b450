// The moment of play the benchmarks measure, shared by the frame benchmark and the capture the
// floor program replays.
#pragma once

#include "app/game.h"

// A started game in the middle of a round: score 24, full intensity, the bird level with every
// gap, six pipes from the left edge to the right one. One gap is opening and one sliding, so
// those paths of TPipe::GetRect are in the frame too.
void PutInPlay(TGame& game);
