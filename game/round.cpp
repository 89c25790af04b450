// Placeholder until the game rules land.
#include "app/game.h"
#include "game/random.h"

void TGame::Update(float) {}
void TGame::Reset() {}
void TCrash::Clear() { Point = {0, 0}; Crashed = false; }
void TPipe::Init() {}
void TPipe::Update(float) {}
void TPipe::Respawn() {}
TRectF TPipe::GetRect(bool) const { return {}; }
void TBird::Init() {}
void TBird::Update(float) {}
bool TGame::KeyPressed() const { return Window->KeyPressed; }
TVec2 TGame::ClosestPoint(TVec2 pt, TRectF) const { return pt; }
void RandomSeed(uint32_t) {}
int32_t Random(int32_t) { return 0; }
double Random() { return 0; }
