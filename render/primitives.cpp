// Placeholder until the drawing primitives land.
#include "app/game.h"

TColor32 RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return r | (g << 8) | (b << 16) | (static_cast<uint32_t>(a) << 24);
}
TColor32 InvertColor(TColor32 c) { return ~c; }
TColor4f ColorToFloats(TColor32) { return {}; }
void ColorToRGB(TColor32, float& r, float& g, float& b) { r = g = b = 0; }
TMatrix4 MakeMatrix(float, float, float, float, float, float, float, float, float, float, float,
                    float, float, float, float, float) { return {}; }
float SmoothStep(float, float, float) { return 0; }
void SinCos(float, float& s, float& c) { s = 0; c = 1; }
TVec2 VecAdd(const TVec2& a, const TVec2& b) { return {a.X + b.X, a.Y + b.Y}; }
TVec2 VecSub(const TVec2& a, const TVec2& b) { return {a.X - b.X, a.Y - b.Y}; }
TVec2 VecScale(const TVec2& v, float s) { return {v.X * s, v.Y * s}; }
float VecLength(const TVec2&) { return 0; }
TVec2 VecNormalize(const TVec2&) { return {}; }
TVec2 TGame::AngleToVec(float) const { return {1, 0}; }
TVec2 TGame::Rotate(const TVec2& a, const TVec2&) const { return a; }
void TGame::DrawRect(TVec2, TVec2, TColor32) {}
void TGame::DrawFrame(TRectF, float, TColor32, TColor32) {}
void TGame::DrawQuad(TVec2, TVec2, TVec2, TVec2, TColor32) {}
void TGame::DrawQuadColors(TVec2, TVec2, TVec2, TVec2, TColor32, TColor32, TColor32, TColor32) {}
void TGame::DrawCircle(TVec2, float, TColor32) {}
void TGame::DrawLine(TVec2, TVec2, float, TColor32) {}
