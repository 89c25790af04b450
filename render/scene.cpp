// One frame: the sky, the world (pipes, crash burst, bird) in a single block of quads, then the
// score line and, between rounds, the blinking START prompt.
#include <cmath>

#include "app/game.h"
#include "platform/gl.h"
#include "render/text.h"

namespace {

const TColor32 kWhite = 0xFFFFFFFF;
// Text sizes in world units per atlas pixel.
const float kScoreScale = 0.05f;
const float kHighScoreScale = 0.04f;
const float kPromptScale = 0.05f;
const double kTwoPi = 6.283185307179586;

}  // namespace

void TGame::Render() {
    float r = 0;
    float g = 0;
    float b = 0;
    ColorToRGB(RGBA(79, 190, 255, 255), r, g, b);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blending stays on for the whole frame: the soft pipe edges and the text need it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    int32_t width = 0;
    int32_t height = 0;
    Window->ClientSize(width, height);
    // A minimised window: nothing to scale the view to, so the sky alone.
    if (height <= 0 || width <= 0) return;

    // The shorter side of the client area spans 20 units.
    float sx = 0;
    float sy = 0;
    if (height < width) {
        const float k = static_cast<float>(static_cast<double>(height) / width);
        sx = static_cast<float>(k * 0.1);
        sy = 0.1f;
    } else {
        sx = 0.1f;
        const float k = static_cast<float>(static_cast<double>(width) / height);
        sy = static_cast<float>(k * 0.1);
    }
    const TMatrix4 modelView = MakeMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const TMatrix4 projection = MakeMatrix(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.M);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.M);

    // Painter's order: pipes at the back, the burst, the bird on top.
    glBegin(GL_QUADS);
    for (const TPipe& pipe : Pipes) pipe.Draw();
    if (Crash.Crashed) Crash.Draw();
    Bird.Draw();
    glEnd();

    // Text has its own texture and blocks, so it comes after the world block.
    DrawHud();
    if (!Playing) DrawStartPrompt();
}

void TGame::DrawHud() {
    if (Playing) {
        const std::string text = "SCORE: " + IntToStr(Score);
        const float w = static_cast<float>(BoldFont.TextWidth(text));
        // Centred, hanging from the top edge of a landscape view.
        DrawText({-(w * kScoreScale * 0.5f), 10.0f}, {kScoreScale, kScoreScale}, text, kWhite, true,
                 2.0f);
    } else if (HighScore >= 1) {
        const std::string text = "HIGH SCORE: " + IntToStr(HighScore);
        DrawText({-12.0f, 9.7f}, {kHighScoreScale, kHighScoreScale}, text, kWhite, true, 1.0f);
    }
}

void TGame::DrawStartPrompt() {
    const float h = static_cast<float>(BoldFont.TextHeight("A"));
    const float y = h * 0.5f * kPromptScale;
    const float w = static_cast<float>(BoldFont.TextWidth("START"));
    const float x = -(w * kPromptScale * 0.5f);
    // Fades in and out twice every two seconds.
    const double t = static_cast<double>(GetTickCount64() % 2000u);
    const float s = static_cast<float>(std::fabs(std::sin(t / 2000.0 * kTwoPi)));
    const uint8_t alpha = static_cast<uint8_t>(static_cast<int32_t>(s * 255.0f) & 0xFF);
    DrawText({x, y}, {kPromptScale, kPromptScale}, "START", RGBA(255, 255, 255, alpha), true, 1.0f);
}
