// The quad primitives every world picture is built from. They only set the current colour and
// emit vertices: the caller has a GL_QUADS block open. Four vertices make a quad; a quad whose
// first and last vertex coincide is a triangle.
#include <cmath>

#include "app/game.h"
#include "platform/gl.h"

namespace {

void SetColor(const TColor4f& color) {
    glColor4fv(&color.R);
}

void Vertex(const TVec2& p) {
    glVertex2f(p.X, p.Y);
}

}  // namespace

TVec2 TGame::AngleToVec(float angle) const {
    float s, c;
    SinCos(angle, s, c);
    return {c, s};
}

TVec2 TGame::Rotate(const TVec2& a, const TVec2& b) const {
    return {a.X * b.X - a.Y * b.Y, a.Y * b.X + a.X * b.Y};
}

void TGame::DrawRect(TVec2 a, TVec2 b, TColor32 color) {
    SetColor(ColorToFloats(color));
    glVertex2f(a.X, a.Y);
    glVertex2f(b.X, a.Y);
    glVertex2f(b.X, b.Y);
    glVertex2f(a.X, b.Y);
}

void TGame::DrawFrame(TRectF r, float w, TColor32 inner, TColor32 outer) {
    const TColor4f in = ColorToFloats(inner);
    const TColor4f out = ColorToFloats(outer);
    // Four trapezoids meeting on the corner diagonals: outer edge first, then the inner edge.
    const float x0 = r.X0 - w, y0 = r.Y0 - w, x1 = r.X1 + w, y1 = r.Y1 + w;
    const TVec2 quads[4][4] = {
        {{x0, y1}, {x0, y0}, {r.X0, r.Y0}, {r.X0, r.Y1}},  // left
        {{x0, y0}, {x1, y0}, {r.X1, r.Y0}, {r.X0, r.Y0}},  // bottom
        {{x1, y0}, {x1, y1}, {r.X1, r.Y1}, {r.X1, r.Y0}},  // right
        {{x1, y1}, {x0, y1}, {r.X0, r.Y1}, {r.X1, r.Y1}},  // top
    };
    for (const auto& quad : quads) {
        SetColor(out);
        Vertex(quad[0]);
        Vertex(quad[1]);
        SetColor(in);
        Vertex(quad[2]);
        Vertex(quad[3]);
    }
}

void TGame::DrawQuad(TVec2 p1, TVec2 p2, TVec2 p3, TVec2 p4, TColor32 color) {
    SetColor(ColorToFloats(color));
    Vertex(p1);
    Vertex(p2);
    Vertex(p3);
    Vertex(p4);
}

void TGame::DrawQuadColors(TVec2 p1, TVec2 p2, TVec2 p3, TVec2 p4, TColor32 c1, TColor32 c2,
                           TColor32 c3, TColor32 c4) {
    const TColor4f f1 = ColorToFloats(c1), f2 = ColorToFloats(c2), f3 = ColorToFloats(c3),
                   f4 = ColorToFloats(c4);
    SetColor(f1);
    Vertex(p1);
    SetColor(f2);
    Vertex(p2);
    SetColor(f3);
    Vertex(p3);
    SetColor(f4);
    Vertex(p4);
}

void TGame::DrawCircle(TVec2 centre, float radius, TColor32 color) {
    SetColor(ColorToFloats(color));
    // The rim comes from repeated rotation by pi/8, so its last point meets the first only up
    // to rounding; it is used as computed. The rotation is the same for every circle.
    static const TVec2 step = AngleToVec(0.3926991f);
    TVec2 cur = {radius, 0.0f};
    for (int i = 0; i < 16; ++i) {
        const TVec2 prev = cur;
        cur = Rotate(prev, step);
        Vertex(centre);
        Vertex(VecAdd(centre, prev));
        Vertex(VecAdd(centre, cur));
        Vertex(centre);
    }
}

void TGame::DrawLine(TVec2 a, TVec2 b, float w, TColor32 color) {
    TVec2 d = VecSub(b, a);
    // Too short to have a direction: draw it as if it pointed along +X.
    if (static_cast<double>(VecLength(d)) < 1e-5) d = {1.0f, 0.0f};
    const TVec2 n = VecNormalize(d);
    const TVec2 u = VecScale(n, w * 0.5f);
    const TVec2 p = {-u.Y, u.X};
    DrawQuad(VecSub(VecSub(a, u), p), VecAdd(VecSub(a, u), p), VecAdd(VecAdd(b, u), p),
             VecSub(VecAdd(b, u), p), color);
}
