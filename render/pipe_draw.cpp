// The pipe pairs: each half a two-tone body with a black outline and a soft edge, capped at the
// end that faces the gap.
#include "render/pipe_draw.h"

#include "app/game.h"

namespace {

const TColor32 kBlack = 0xFF000000;
const TColor32 kClear = 0;
const double kOutline = 0.1;
const float kSoftEdge = 0.1f;
const double kCapOverhang = 0.2;  // of HalfWidth, on each side

// The offset in double, as the outline's corners are placed, kept as a single.
float Offset(float v, double d) {
    return static_cast<float>(static_cast<double>(v) + d);
}

}  // namespace

void DrawPipeBlock(TRectF r) {
    const TRectF outline = {Offset(r.X0, -kOutline), Offset(r.Y0, -kOutline),
                            Offset(r.X1, kOutline), Offset(r.Y1, kOutline)};
    Game->DrawRect({outline.X0, outline.Y0}, {outline.X1, outline.Y1}, kBlack);
    // The lit and the shaded side.
    const float m = (r.X0 + r.X1) * 0.5f;
    Game->DrawRect({r.X0, r.Y0}, {m, r.Y1}, RGBA(106, 252, 118, 255));
    Game->DrawRect({m, r.Y0}, {r.X1, r.Y1}, RGBA(47, 212, 61, 255));
    Game->DrawFrame(outline, kSoftEdge, kBlack, kClear);
}

void TPipe::Draw() const {
    for (bool upper : {false, true}) {
        TRectF r = GetRect(upper);
        DrawPipeBlock(r);
        // The cap: HalfWidth tall and a little wider than the body, drawn over it.
        const double overhang = kCapOverhang * static_cast<double>(HalfWidth);
        r.X0 = Offset(r.X0, -overhang);
        r.X1 = Offset(r.X1, overhang);
        if (upper) {
            r.Y1 = r.Y0 + HalfWidth;
        } else {
            r.Y0 = r.Y1 - HalfWidth;
        }
        DrawPipeBlock(r);
    }
}
