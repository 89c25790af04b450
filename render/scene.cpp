// Placeholder until the scene lands.
#include "app/game.h"
#include "platform/gl.h"

void TGame::Render() {
    glClearColor(79 / 255.0f, 190 / 255.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
void TGame::DrawHud() {}
void TGame::DrawStartPrompt() {}
void TPipe::Draw() const {}
void DrawPipeBlock(TRectF) {}
void TCrash::Draw() const {}
float BurstRandom(uint32_t&) { return 0; }
void TBird::Draw() const {}
